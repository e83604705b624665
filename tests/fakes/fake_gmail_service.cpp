/*
 * Answers Gmail API calls from an in-memory mailbox: a request reaches handle(), which routes it
 * by method and path and holds mutex_ until the answer is written. Three structures change
 * together under that lock: messages_ holds the content by id, order_ the ids by age, and history_
 * one record per change under a rising historyId_. Changes made by a test and changes made by a
 * request both end in record(), so a client syncing through history sees them alike. The public
 * methods that touch the mailbox lock mutex_ too, and std::mutex is not recursive, so nothing
 * running below handle() may call them. Quota spending is kept apart under usageMutex_.
 */
#include "fakes/fake_gmail_service.h"

#include "fakes/batch_endpoints.h"
#include "fakes/gmail_upload.h"

#include <QByteArray>

#include <algorithm>

namespace fenro::test {
namespace {

const std::string root = "/gmail/v1/users/me";
const std::set<std::string> historyTypes{"messageAdded", "messageDeleted", "labelAdded", "labelRemoved"};

// Maps the singular type name used in historyTypes and Record::type to the plural key that holds
// the entry in a history answer. The last line takes whatever is left as "labelRemoved", so a new
// type needs its own branch here as well as a place in historyTypes.
const char* recordKey(const std::string& type)
{
    if (type == "messageAdded")
        return "messagesAdded";
    if (type == "messageDeleted")
        return "messagesDeleted";
    return type == "labelAdded" ? "labelsAdded" : "labelsRemoved";
}

std::string invalid(const std::string& what)
{
    return nlohmann::ordered_json{
        {"error", {{"code", 400}, {"message", "Invalid " + what}, {"status", "INVALID_ARGUMENT"}}}}
        .dump();
}

const std::string uploadRoot = "/upload/gmail/v1/users/me";
// Both limits are compared with the size of the whole HTTP body. For JSON that means the base64
// text: 5,242,880 bytes of it carry at most about 3,932,000 bytes of message, since four
// characters encode three bytes.
constexpr std::size_t jsonBodyLimit = 5 * 1024 * 1024;
constexpr std::size_t uploadLimit = 35 * 1024 * 1024;

const std::string tooLarge =
    R"({"error":{"code":413,"message":"Request Entity Too Large","status":"FAILED_PRECONDITION"}})";
const std::string backendError = R"({"error":{"code":500,"message":"Backend Error","status":"INTERNAL"}})";

// The header block of an RFC 822 message, lines unfolded, as name/value.
std::vector<std::pair<std::string, std::string>> headersOf(const std::string& raw)
{
    std::vector<std::pair<std::string, std::string>> headers;
    const auto end = raw.find("\r\n\r\n");
    std::size_t at = 0;
    // Without a blank line `end` is npos and the loop never runs, so a message with an empty raw
    // has no headers. Otherwise the last header line ends exactly at `end`, and stepping over its
    // line break moves `at` past `end` and stops the loop.
    while (at < end && end != std::string::npos) {
        auto lineEnd = raw.find("\r\n", at);
        std::string line = raw.substr(at, lineEnd - at);
        at = lineEnd + 2;
        // A line starting with a space or tab continues the header before it. Only the line break
        // is dropped, the leading blank stays: "Subject: a" followed by " b" gives "a b".
        if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
            headers.back().second += line;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        // For a value of nothing but spaces find_first_not_of returns npos, and erasing that many
        // characters leaves an empty value.
        value.erase(0, value.find_first_not_of(' '));
        headers.emplace_back(line.substr(0, colon), value);
    }
    return headers;
}

// Header names are compared without regard to case, so "Message-Id" matches "Message-ID". The size
// test must come first, because std::equal reads as many characters from `b` as `a` has.
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Gives the value of the first header with this name, and an empty string both when the header is
// absent and when its value is empty.
std::string headerOf(const std::string& raw, const std::string& name)
{
    for (const auto& [key, value] : headersOf(raw)) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

// `raw` with its Message-ID replaced by `messageId`.
std::string withMessageId(const std::string& raw, const std::string& messageId)
{
    const auto end = raw.find("\r\n\r\n");
    std::string head = "Message-ID: " + messageId + "\r\n";
    // Stays set from the old Message-ID line through its continuation lines, so a folded id is
    // removed whole; the next line that is not a continuation decides anew.
    bool dropping = false;
    for (std::size_t at = 0; at < end;) {
        const auto lineEnd = raw.find("\r\n", at);
        const std::string line = raw.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const bool continued = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        if (!continued)
            dropping = sameName(line.substr(0, 11), "message-id:");
        if (!dropping)
            head += line + "\r\n";
    }
    // Each kept line was added with its own line break, and raw.substr(end) begins with the line
    // break of the last header line. Cutting two characters keeps that break from appearing twice,
    // which would end the header block one line early and push the blank line into the body.
    head.resize(head.size() - 2);
    return head + raw.substr(end);
}

const std::string notFound =
    R"({"error":{"code":404,"message":"Requested entity was not found.","status":"NOT_FOUND"}})";

// True when every query parameter is one of `allowed`.
bool onlyParams(const httplib::Request& request, std::initializer_list<const char*> allowed)
{
    return std::all_of(request.params.begin(), request.params.end(), [&](const auto& param) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const char* name) { return param.first == name; });
    });
}

// maxResults within 1..500, `fallback` when absent; 0 when invalid.
int pageSize(const httplib::Request& request, int fallback)
{
    if (!request.has_param("maxResults"))
        return fallback;
    const int size = std::atoi(request.get_param_value("maxResults").c_str());
    return size >= 1 && size <= 500 ? size : 0;
}

// Quota units of a call (developers.google.com/gmail/api/reference/quota).
int quotaCost(const httplib::Request& call)
{
    const std::string& path = call.path;
    auto endsWith = [&path](const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith("/profile"))
        return 1;
    if (endsWith("/history"))
        return 2;
    if (endsWith("/messages/send") || endsWith("/drafts/send"))
        return 100;
    if (path.find("/upload/") != std::string::npos)
        return 100;
    if (endsWith("/drafts") && call.method == "POST")
        return 10;
    if (path.find("/drafts/") != std::string::npos && call.method == "DELETE")
        return 10;
    if (path.find("/drafts/") != std::string::npos && call.method == "PUT")
        return 15;
    return 5;
}

// The `reason` field is what tells this answer from any other 403 with the status
// PERMISSION_DENIED.
const std::string userRateLimitExceeded =
    R"({"error":{"code":403,"message":"User-rate limit exceeded.","errors":[{"message":"User-rate limit exceeded.",)"
    R"("domain":"usageLimits","reason":"userRateLimitExceeded"}],"status":"PERMISSION_DENIED"}})";

}  // namespace

// Keeps a sliding window: each accepted call leaves its time and cost in spent_, and entries that
// have reached the age of quotaWindow_ are dropped before the rest is added up. With 15,000 units,
// 3,000 reads at 5 units each fit into one window; the next gives 15,000 + 5 and is refused.
bool FakeGmailService::overUsageLimit(const httplib::Request& call, httplib::Response& response)
{
    std::lock_guard lock(usageMutex_);
    const auto now = std::chrono::steady_clock::now();
    while (!spent_.empty() && spent_.front().first <= now - quotaWindow_)
        spent_.pop_front();
    int used = 0;
    for (const auto& [at, units] : spent_)
        used += units;
    const int cost = quotaCost(call);
    if (used + cost > quotaUnits_) {
        answerJson(response, 403, userRateLimitExceeded);
        return true;
    }
    // Only accepted calls are entered, so a client that keeps retrying while refused does not
    // lengthen its own wait.
    spent_.emplace_back(now, cost);
    return false;
}

// Units already spent stay in spent_ and count against the new limit, so lowering it in the middle
// of a test can refuse the very next call.
void FakeGmailService::setQuota(int units, std::chrono::milliseconds window)
{
    std::lock_guard lock(usageMutex_);
    quotaUnits_ = units;
    quotaWindow_ = window;
}

FakeGmailService::FakeGmailService()
{
    // The base class hands each call that passes its shared checks to this lambda. By the time the
    // constructor body runs the mailbox fields are initialised, so a request can be answered as
    // soon as serve() has been called.
    serve([this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
}

void FakeGmailService::handle(const httplib::Request& request, httplib::Response& response)
{
    std::lock_guard lock(mutex_);
    // The upload path starts with "/upload", not with `root`, so it has to be matched before the
    // prefix test below answers 404.
    if (request.method == "POST" && request.path == uploadRoot + "/messages/send")
        return upload(request, response);
    if (request.path.rfind(root, 0) != 0)
        return answerJson(response, 404, notFound);
    const std::string path = request.path.substr(root.size());
    const std::string messagePrefix = "/messages/";
    if (request.method == "GET" && path == "/profile")
        return profile(response);
    if (request.method == "GET" && path == "/messages")
        return list(request, response);
    if (request.method == "GET" && path == "/history")
        return history(request, response);
    if (request.method == "POST" && path == "/messages/send")
        return send(request, response);
    // What follows the prefix is either a bare id or an id with an action: "/messages/m3/modify"
    // leaves "m3/modify", which splits at the slash into "m3" and "/modify". Any other action
    // falls through to the 404 at the end.
    if (path.rfind(messagePrefix, 0) == 0) {
        const std::string rest = path.substr(messagePrefix.size());
        const auto slash = rest.find('/');
        if (request.method == "GET" && slash == std::string::npos)
            return get(rest, request, response);
        if (request.method == "POST" && slash != std::string::npos && rest.substr(slash) == "/modify")
            return modify(rest.substr(0, slash), request, response);
    }
    answerJson(response, 404, notFound);
}

// The historyId given here is where a client can start its sync: history() returns only records
// with a greater id, so what has already happened is not reported again.
void FakeGmailService::profile(httplib::Response& response)
{
    answerJson(response, 200,
               Json{{"emailAddress", "me@gmail.test"},
                    {"messagesTotal", messages_.size()},
                    {"threadsTotal", messages_.size()},
                    {"historyId", std::to_string(historyId_)}}
                   .dump());
}

void FakeGmailService::list(const httplib::Request& request, httplib::Response& response)
{
    const int size = pageSize(request, 100);
    if (!onlyParams(request, {"maxResults", "pageToken", "labelIds", "includeSpamTrash", "q"}) || size == 0)
        return answerJson(response, 400, invalid("listing"));
    const bool spamTrash = request.get_param_value("includeSpamTrash") == "true";
    const std::string query = request.get_param_value("q");
    std::vector<std::string> wanted;
    // The parameters form a multimap, so labelIds may be repeated. A message must carry all the
    // labels named; with none named, every message passes.
    const auto [first, last] = request.params.equal_range("labelIds");
    for (auto label = first; label != last; ++label)
        wanted.push_back(label->second);
    std::vector<std::string> matching;
    for (auto id = order_.rbegin(); id != order_.rend(); ++id) {
        const auto& labels = messages_.at(*id).labels;
        if (!spamTrash && (labels.count("SPAM") || labels.count("TRASH")))
            continue;
        bool understood = true;
        const bool found = matches(messages_.at(*id), query, understood);
        if (!understood)
            return answerJson(response, 400, invalid("query"));
        if (found && std::all_of(wanted.begin(), wanted.end(),
                                 [&](const std::string& label) { return labels.count(label) > 0; }))
            matching.push_back(*id);
    }
    // A page token reads "<generation>.<offset>". With 250 matches and maxResults 100 the first
    // page carries "0.100", the second "0.200", and the third holds the last 50 with no token. The
    // matches are collected afresh for each request, so the offset counts from the newest message
    // at that moment.
    std::size_t start = 0;
    if (request.has_param("pageToken")) {
        const std::string token = request.get_param_value("pageToken");
        const auto dot = token.find('.');
        if (dot == std::string::npos || std::stoi(token.substr(0, dot)) != pageTokenGeneration_)
            return answerJson(response, 400, invalid("pageToken"));
        start = std::stoul(token.substr(dot + 1));
    }
    Json page{{"messages", Json::array()}};
    for (std::size_t index = start; index < matching.size() && index < start + std::size_t(size); ++index)
        page["messages"].push_back(reference(messages_.at(matching[index])));
    if (start + std::size_t(size) < matching.size())
        page["nextPageToken"] = std::to_string(pageTokenGeneration_) + "." + std::to_string(start + std::size_t(size));
    page["resultSizeEstimate"] = matching.size();
    answerJson(response, 200, page.dump());
}

// The format has to be named in the request: a missing one reads as an empty string and answers
// 400, even for an id that does not exist.
void FakeGmailService::get(const std::string& id, const httplib::Request& request, httplib::Response& response)
{
    const std::string format = request.get_param_value("format");
    if (!onlyParams(request, {"format", "metadataHeaders"}) || (format != "full" && format != "metadata"))
        return answerJson(response, 400, invalid("format"));
    const auto found = messages_.find(id);
    if (found == messages_.end())
        return answerJson(response, 404, notFound);
    const Message& message = found->second;
    if (format == "metadata") {
        Json headers = Json::array();
        const auto [first, last] = request.params.equal_range("metadataHeaders");
        // Walks the headers of the message rather than the names asked for, so the answer keeps
        // the order and spelling of the message. A message without raw answers with an empty list.
        for (const auto& [name, value] : headersOf(message.raw)) {
            for (auto wanted = first; wanted != last; ++wanted) {
                if (sameName(wanted->second, name))
                    headers.push_back({{"name", name}, {"value", value}});
            }
        }
        Json resource = reference(message);
        resource["payload"] = {{"headers", std::move(headers)}};
        return answerJson(response, 200, resource.dump());
    }
    const QByteArray data = QByteArray::fromStdString(message.text).toBase64(QByteArray::Base64UrlEncoding);
    Json resource = reference(message);
    // The time is derived from the place in order_, one second per message, so newer messages
    // carry later dates: the third oldest gets 1700000002000. It is written as a string of
    // milliseconds.
    resource["internalDate"] =
        std::to_string(1700000000000LL + 1000LL * (std::find(order_.begin(), order_.end(), id) - order_.begin()));
    resource["payload"] = {
        {"mimeType", "text/plain"},
        {"filename", ""},
        {"headers", {{{"name", "From"}, {"value", message.from}}, {{"name", "Subject"}, {"value", message.subject}}}},
        {"body", {{"size", message.text.size()}, {"data", data.toStdString()}}}};
    answerJson(response, 200, resource.dump());
}

void FakeGmailService::history(const httplib::Request& request, httplib::Response& response)
{
    const int size = pageSize(request, 100);
    if (!onlyParams(request, {"startHistoryId", "historyTypes", "maxResults", "pageToken", "labelId"}) || size == 0
        || !request.has_param("startHistoryId"))
        return answerJson(response, 400, invalid("history request"));
    std::set<std::string> types;
    const auto [first, last] = request.params.equal_range("historyTypes");
    for (auto type = first; type != last; ++type) {
        if (!historyTypes.count(type->second))
            return answerJson(response, 400, invalid("historyTypes"));
        types.insert(type->second);
    }
    // The start id itself is excluded from the answer but must not lie below oldestHistoryId_. In
    // a new mailbox both counters stand at 1000, so 1000 is a valid start and the first record is
    // 1001.
    const long long start = std::stoll(request.get_param_value("startHistoryId"));
    if (start < oldestHistoryId_)
        return answerJson(response, 404, notFound);
    // These pointers refer to elements of history_, and adding a record may move those elements.
    // The page therefore has to be filled completely before the landing message below is recorded.
    std::vector<const Record*> records;
    for (const Record& record : history_) {
        if (record.id > start && (types.empty() || types.count(record.type)))
            records.push_back(&record);
    }
    // History tokens are a bare offset into the filtered records and carry no generation, so
    // expirePageTokens() has no effect on them.
    const std::size_t offset = request.has_param("pageToken") ? std::stoul(request.get_param_value("pageToken")) : 0;
    Json page{{"history", Json::array()}};
    for (std::size_t index = offset; index < records.size() && index < offset + std::size_t(size); ++index) {
        const Record& record = *records[index];
        page["history"].push_back(Json{{"id", std::to_string(record.id)},
                                       {"messages", {record.entry.at("message")}},
                                       {recordKey(record.type), {record.entry}}});
    }
    // If the page was read with historyId_ at 1005, the landing message becomes record 1006, and
    // the answer reports 1006 without containing that record. A client that then starts from 1006
    // is never told of the message. It is filed by hand because add() would lock mutex_ again, and
    // the slot is emptied so that this happens once.
    if (landingDuringHistory_) {
        Message landing = std::move(*landingDuringHistory_);
        landingDuringHistory_.reset();
        if (landing.threadId.empty())
            landing.threadId = landing.id;
        order_.push_back(landing.id);
        record("messageAdded", {{"message", reference(landing)}});
        messages_[landing.id] = std::move(landing);
    }
    page["historyId"] = std::to_string(historyId_);
    if (offset + std::size_t(size) < records.size())
        page["nextPageToken"] = std::to_string(offset + std::size_t(size));
    answerJson(response, 200, page.dump());
}

void FakeGmailService::modify(const std::string& id, const httplib::Request& request, httplib::Response& response)
{
    const auto found = messages_.find(id);
    if (found == messages_.end())
        return answerJson(response, 404, notFound);
    const Json body = Json::parse(request.body, nullptr, false);
    std::set<std::string> add, remove;
    if (body.contains("addLabelIds"))
        add = body.at("addLabelIds").get<std::set<std::string>>();
    if (body.contains("removeLabelIds"))
        remove = body.at("removeLabelIds").get<std::set<std::string>>();
    // The answer below is built after the change and so shows the new labels. Labels that were
    // already set or already missing write no history record.
    changeLabels(found->second, add, remove);
    answerJson(response, 200, reference(found->second).dump());
}

bool FakeGmailService::matches(const Message& message, const std::string& query, bool& understood) const
{
    std::size_t at = 0;
    bool all = true;
    // Terms are separated by spaces and must all hold. The loop goes on after a term has failed,
    // so that an unknown term further along still clears `understood` and the search answers 400
    // instead of just finding nothing.
    while (at < query.size()) {
        auto end = query.find(' ', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string term = query.substr(at, end - at);
        at = end + 1;
        if (term.empty())
            continue;
        if (term.rfind("in:", 0) == 0) {
            std::string label = term.substr(3);
            // Labels are stored in capitals, so "in:inbox" looks for INBOX.
            std::transform(label.begin(), label.end(), label.begin(), ::toupper);
            all = all && message.labels.count(label) > 0;
        } else if (term.rfind("rfc822msgid:", 0) == 0) {
            all = all && headerOf(message.raw, "Message-ID") == "<" + term.substr(12) + ">";
        } else if (term.rfind("newer_than:", 0) != 0) {
            understood = false;
            return false;
        }
    }
    return all;
}

void FakeGmailService::send(const httplib::Request& request, httplib::Response& response)
{
    if (request.body.size() > jsonBodyLimit)
        return answerJson(response, 413, tooLarge);
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so answers 400 below.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("raw") || !body.at("raw").is_string())
        return answerJson(response, 400, invalid("raw"));
    const QByteArray raw =
        QByteArray::fromBase64(QByteArray::fromStdString(body.at("raw").get<std::string>()), QByteArray::Base64UrlEncoding);
    deliver(raw.toStdString(), body.value("threadId", ""), response);
}

void FakeGmailService::upload(const httplib::Request& request, httplib::Response& response)
{
    const std::string type = request.get_param_value("uploadType");
    if (request.body.size() > uploadLimit)
        return answerJson(response, 413, tooLarge);
    // Only the start of the content type is compared, so parameters after "message/rfc822" are
    // accepted. This form has no place for a thread id, so the message always starts a thread of
    // its own.
    if (type == "media" && request.get_header_value("Content-Type").rfind("message/rfc822", 0) == 0)
        return deliver(request.body, "", response);
    if (type != "multipart")
        return answerJson(response, 400, invalid("uploadType"));
    const auto parts = GmailUpload::parse(request.get_header_value("Content-Type"), request.body);
    if (!parts)
        return answerJson(response, 400, invalid("multipart body"));
    deliver(parts->message.toStdString(), parts->metadata.value("threadId", ""), response);
}

void FakeGmailService::deliver(std::string raw, const std::string& threadId, httplib::Response& response)
{
    const std::string id = "sent" + std::to_string(++sentCount_);
    Message message{.id = id,
                    .threadId = threadId.empty() ? id : threadId,
                    .labels = {"SENT"},
                    .from = headerOf(raw, "From"),
                    .subject = headerOf(raw, "Subject"),
                    .raw = withMessageId(raw, "<api" + std::to_string(sentCount_) + "@mail.gmail.test>")};
    order_.push_back(id);
    record("messageAdded", {{"message", reference(message)}});
    // The answer has to be built before the message is moved into the map on the next line.
    const Json answer = reference(message);
    messages_[id] = std::move(message);
    // By now the message is filed and in the history; only the answer is lost. A client that
    // simply sends again after the 500 creates a second message, "sent2". The flag is cleared, so
    // one call affects one send.
    if (loseNextSendAnswer_) {
        loseNextSendAnswer_ = false;
        return answerJson(response, 500, backendError);
    }
    answerJson(response, 200, answer.dump());
}

void FakeGmailService::loseNextSendAnswer()
{
    std::lock_guard lock(mutex_);
    loseNextSendAnswer_ = true;
}

std::vector<FakeGmailService::Message> FakeGmailService::sentMessages()
{
    std::lock_guard lock(mutex_);
    std::vector<Message> sent;
    for (const std::string& id : order_) {
        // A filled raw is what marks a message as sent through the API; those made by
        // addInboxMessages() and autosaveDraft() have none.
        if (!messages_.at(id).raw.empty())
            sent.push_back(messages_.at(id));
    }
    return sent;
}

FakeGmailService::Json FakeGmailService::reference(const Message& message) const
{
    return Json{{"id", message.id}, {"threadId", message.threadId}, {"labelIds", message.labels}};
}

// The id is raised before use, so history_ stays sorted by id and historyId_ is always the id of
// the newest record. The caller must hold mutex_.
void FakeGmailService::record(const std::string& type, Json entry)
{
    history_.push_back({.id = ++historyId_, .type = type, .entry = std::move(entry)});
}

void FakeGmailService::changeLabels(Message& message, const std::set<std::string>& add,
                                    const std::set<std::string>& remove)
{
    // Only real changes are collected. For a message with INBOX and UNREAD, adding INBOX and
    // STARRED and removing UNREAD records STARRED as added and UNREAD as removed. Both records are
    // written after both loops, so each shows the message with its final labels, INBOX and
    // STARRED. A label in both sets is added first and ends up removed.
    std::set<std::string> added, removed;
    for (const std::string& label : add) {
        if (message.labels.insert(label).second)
            added.insert(label);
    }
    for (const std::string& label : remove) {
        if (message.labels.erase(label))
            removed.insert(label);
    }
    if (!added.empty())
        record("labelAdded", {{"message", reference(message)}, {"labelIds", added}});
    if (!removed.empty())
        record("labelRemoved", {{"message", reference(message)}, {"labelIds", removed}});
}

// Expects an id the mailbox does not hold yet, since order_ is meant to list each id once. A
// message without a threadId starts a thread named after itself.
void FakeGmailService::add(Message message)
{
    std::lock_guard lock(mutex_);
    if (message.threadId.empty())
        message.threadId = message.id;
    order_.push_back(message.id);
    record("messageAdded", {{"message", reference(message)}});
    messages_[message.id] = std::move(message);
}

// Numbering starts at "m1" on every call, so call it once per mailbox. The senders repeat every 50
// messages: "m1" and "m51" come from the same address.
void FakeGmailService::addInboxMessages(int count)
{
    for (int index = 1; index <= count; ++index) {
        const std::string id = "m" + std::to_string(index);
        add({.id = id,
             .labels = {"INBOX", "UNREAD"},
             .from =
                 "Sender " + std::to_string(index % 50) + " <sender" + std::to_string(index % 50) + "@example.test>",
             .subject = "Message " + std::to_string(index),
             .text = "Body of message " + std::to_string(index)});
    }
}

void FakeGmailService::remove(const std::string& id)
{
    std::lock_guard lock(mutex_);
    const auto found = messages_.find(id);
    if (found == messages_.end())
        return;
    // Recorded before the erase, because the entry is built from the message. The id then has to
    // leave both messages_ and order_: list() and sentMessages() look up every id of order_ with
    // at(), which throws for a missing one. An unknown id changes nothing and writes no record.
    record("messageDeleted", {{"message", reference(found->second)}});
    messages_.erase(found);
    order_.erase(std::find(order_.begin(), order_.end(), id));
}

void FakeGmailService::relabel(const std::string& id, const std::set<std::string>& add,
                               const std::set<std::string>& remove)
{
    std::lock_guard lock(mutex_);
    // An unknown id throws std::out_of_range here, whereas a modify request for one answers 404.
    changeLabels(messages_.at(id), add, remove);
}

// Leaves a messageAdded and a messageDeleted record for an id that then answers 404. The lock is
// taken separately by each of the two calls, so a request can come in between and still see the
// draft.
void FakeGmailService::autosaveDraft(const std::string& id)
{
    add({.id = id, .labels = {"DRAFT"}, .from = "me@gmail.test", .subject = "Draft", .text = "Half a thought"});
    remove(id);
}

void FakeGmailService::expirePageTokens()
{
    std::lock_guard lock(mutex_);
    // A token such as "0.100" no longer matches once the generation is 1, whatever its offset.
    ++pageTokenGeneration_;
}

void FakeGmailService::addDuringNextHistoryPage(Message message)
{
    std::lock_guard lock(mutex_);
    landingDuringHistory_ = std::move(message);
}

void FakeGmailService::expireHistory()
{
    std::lock_guard lock(mutex_);
    // One above the current id, so even a client that is fully caught up is refused: with
    // historyId_ at 1005, a start of 1005 answers 404 and 1006 is the lowest accepted.
    oldestHistoryId_ = historyId_ + 1;
    history_.clear();
}

// An unknown id gives an empty set, the same as a message without labels.
std::set<std::string> FakeGmailService::labelsOf(const std::string& id)
{
    std::lock_guard lock(mutex_);
    const auto found = messages_.find(id);
    return found == messages_.end() ? std::set<std::string>{} : found->second.labels;
}

}  // namespace fenro::test

namespace fenro::test {

// Each call taken out of the batch goes back through answerCall and so reaches handle(), which
// locks mutex_ for that call alone. This method must therefore not hold the lock itself.
bool FakeGmailService::answerBatch(const httplib::Request& request, httplib::Response& response)
{
    if (request.path != gmailBatchPath)
        return false;
    countBatch(answerGoogleBatch(request, response, [this](const httplib::Request& call, httplib::Response& answer) {
        answerCall(call, answer);
    }));
    return true;
}

}  // namespace fenro::test
