/*
 * Answers the HTTP requests of a mail client from an in-memory mailbox, so that tests can sync,
 * move, draft, upload and send without a network. Requests enter through handle, which takes the
 * lock, files sent copies that are due and routes by method and path to one handler. Messages are
 * stored under their immutable id in messages_, while order_ keeps the same ids from oldest to
 * newest; the two must be changed together, since loops over order_ look ids up with at(). One
 * counter, clock_, stamps changes and departures, and a delta token is simply a value of that
 * counter. The test-facing methods change the same state under the same lock.
 */
#include "fakes/fake_graph_service.h"

#include "fakes/batch_endpoints.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace fenro::test {
namespace {

const std::string root = "/v1.0/me";
const std::string wellKnownFolders[] = {"inbox", "sentitems", "deleteditems", "archive", "junkemail", "drafts"};
constexpr std::size_t defaultPageSize = 10;

const std::string notFound =
    R"({"error":{"code":"ErrorItemNotFound","message":"The specified object was not found in the store."}})";
// Lies outside root, so an upload path can't be mistaken for a mailbox call.
const std::string uploadPrefix = "/upload/sessions/";
// A body of exactly this size still passes handle, but uploadRange refuses it, since a range has
// to be smaller.
constexpr std::size_t requestLimit = 4 * 1024 * 1024;
// Compared with the decoded bytes. Base64 turns 3 MiB into exactly 4 MiB, so a file just under
// this limit already exceeds requestLimit once the JSON around it is added.
constexpr std::size_t inlineAttachmentLimit = 3 * 1024 * 1024;
const std::string tooLarge =
    R"({"error":{"code":"RequestEntityTooLarge","message":"The request exceeds the maximum size."}})";
const std::string internalError = R"({"error":{"code":"InternalServerError","message":"Internal error."}})";

// The literal of "internetMessageId eq '<literal>'", its doubled quotes
// undone; none for any other filter.
std::optional<std::string> internetIdOf(const std::string& filter)
{
    const std::string prefix = "internetMessageId eq '";
    // The size test makes sure that the closing quote is not the opening one: for a filter that
    // ends right after the prefix, back() is the prefix's own quote, and the length computed below
    // would wrap around.
    if (filter.rfind(prefix, 0) != 0 || filter.size() < prefix.size() + 1 || filter.back() != '\'')
        return std::nullopt;
    std::string literal = filter.substr(prefix.size(), filter.size() - prefix.size() - 1);
    // The search resumes behind the quote that was kept, so a pair is undone once: a''b becomes
    // a'b, and four quotes in a row become two, not one.
    for (auto at = literal.find("''"); at != std::string::npos; at = literal.find("''", at + 1))
        literal.erase(at, 1);
    return literal;
}

const std::string syncStateGone =
    R"({"error":{"code":"SyncStateNotFound","message":"The sync state is no longer available."}})";

bool isWellKnown(const std::string& name)
{
    return std::find(std::begin(wellKnownFolders), std::end(wellKnownFolders), name) != std::end(wellKnownFolders);
}

bool prefersImmutableIds(const httplib::Request& request)
{
    // Looks for the preference anywhere in one header value, so it may stand beside
    // odata.maxpagesize, separated by a comma.
    return request.get_header_value("Prefer").find(R"(IdType="ImmutableId")") != std::string::npos;
}

std::size_t preferredPageSize(const httplib::Request& request)
{
    const std::string prefer = request.get_header_value("Prefer");
    const std::string key = "odata.maxpagesize=";
    const auto at = prefer.find(key);
    if (at == std::string::npos)
        return defaultPageSize;
    // stoul stops at the first character that is no digit, so "odata.maxpagesize=50, IdType=..."
    // gives 50. The lower bound matters: with a page size of 0 a next link would repeat its own
    // offset and paging would never end. 5000 becomes 1000.
    return std::clamp<std::size_t>(std::stoul(prefer.substr(at + key.size())), 1, 1000);
}

// "<what>" of a path "<prefix><what>", or "" when the path has another prefix.
std::string after(const std::string& path, const std::string& prefix)
{
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
}

}  // namespace

FakeGraphService::FakeGraphService()
{
    serve([this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
}

void FakeGraphService::handle(const httplib::Request& request, httplib::Response& response)
{
    // Held for the whole request, so a handler sees one consistent mailbox and may keep pointers
    // into messages_. The private helpers take no lock and rely on their caller holding it.
    std::lock_guard lock(mutex_);
    // Runs before routing, so a request that ends in an error also counts towards the delay, and a
    // request that makes a copy due already sees it in Sent Items.
    fileSentCopies();
    // Comes before the general size check because uploadRange has its own limit and answers 416
    // rather than 413 for a range that is too large.
    if (request.method == "PUT" && request.path.rfind(uploadPrefix, 0) == 0)
        return uploadRange(request, response);
    if (request.body.size() > requestLimit)
        return answerJson(response, 413, tooLarge);
    if (request.path == root + "/messages" && request.method == "POST")
        return createDraft(request, response);
    if (request.path == root + "/messages" && request.method == "GET")
        return findByInternetId(request, response);
    const std::string folderPath = after(request.path, root + "/mailFolders/");
    const std::string deltaSuffix = "/messages/delta";
    // The strict comparison requires a folder name before the suffix: "inbox/messages/delta" is
    // routed as "inbox", while a bare "/messages/delta" is not taken as a delta call.
    if (request.method == "GET" && folderPath.size() > deltaSuffix.size()
        && folderPath.compare(folderPath.size() - deltaSuffix.size(), deltaSuffix.size(), deltaSuffix) == 0)
        return delta(folderPath.substr(0, folderPath.size() - deltaSuffix.size()), request, response);
    const std::string folderName = folderPath.substr(0, folderPath.find('/'));
    if (missingFolders_.count(folderName))
        return answerJson(response, 404, notFound);
    // Compares the whole rest of the path, so "inbox/anything" is not answered as the folder and
    // falls through to 404.
    if (request.method == "GET" && isWellKnown(folderPath))
        return folder(folderPath, response);
    const std::string messagePath = after(request.path, root + "/messages/");
    if (!messagePath.empty())
        return message(messagePath, request, response);
    answerJson(response, 404, notFound);
}

void FakeGraphService::folder(const std::string& name, httplib::Response& response)
{
    // Counted afresh on each call. A sent message still in "outbox" belongs to none of the
    // well-known folders and is not counted in them.
    const auto count = std::count_if(messages_.begin(), messages_.end(),
                                     [&](const auto& entry) { return entry.second.message.folder == name; });
    answerJson(response, 200, Json{{"id", folderId(name)}, {"displayName", name}, {"totalItemCount", count}}.dump());
}

void FakeGraphService::delta(const std::string& folder, const httplib::Request& request, httplib::Response& response)
{
    if (!isWellKnown(folder))
        return answerJson(response, 404, notFound);
    const bool immutable = prefersImmutableIds(request);
    Json page{{"value", Json::array()}};
    if (request.has_param("$deltatoken")) {
        const long long since = std::stoll(request.get_param_value("$deltatoken"));
        // The token is the clock at the time its link was made. expireDeltaTokens raises
        // oldestToken_ above all earlier tokens, so those are refused, while a link made
        // afterwards passes.
        if (since < oldestToken_)
            return answerJson(response, 410, syncStateGone);
        // Changes come in one answer, whatever page size was asked for. A message moved into the
        // folder is included, because relocate stamps it as changed.
        for (const std::string& id : order_) {
            const Stored& stored = messages_.at(id);
            if (stored.message.folder == folder && stored.changedAt > since)
                page["value"].push_back(resource(stored, immutable));
        }
        for (const Departure& departure : departures_) {
            const auto stored = messages_.find(departure.id);
            // A message that left and came back is still in the folder, so it must not be reported
            // as removed. The loop above has already listed it as changed, because its return
            // stamped it after its departure.
            const bool back = stored != messages_.end() && stored->second.message.folder == folder;
            if (departure.at > since && departure.folder == folder && !back) {
                const std::string id = stored != messages_.end() ? idOf(stored->second, immutable) : departure.id;
                page["value"].push_back(Json{
                    {"@odata.type", "#microsoft.graph.message"}, {"id", id}, {"@removed", {{"reason", "deleted"}}}});
            }
        }
        // Changes up to this value have just been reported, and the lock keeps new ones out. The
        // next call compares with a strict "greater than", so they are not reported twice.
        page["@odata.deltaLink"] = deltaLink(request, clock_);
        return answerJson(response, 200, page.dump());
    }
    // A new round: the folder as it is, newest first, a page at a time.
    std::vector<const Stored*> listed;
    for (auto id = order_.rbegin(); id != order_.rend(); ++id) {
        if (messages_.at(*id).message.folder == folder)
            listed.push_back(&messages_.at(*id));
    }
    // The skip token is a plain offset into the list, which is rebuilt for each request. With 25
    // messages and pages of 10 the links carry 10 and 20, and the third page ends with the delta
    // link.
    const std::size_t offset = request.has_param("$skiptoken") ? std::stoul(request.get_param_value("$skiptoken")) : 0;
    // Read from each request's own header and not stored in the next link, so a client must repeat
    // its preference for every page.
    const std::size_t size = preferredPageSize(request);
    for (std::size_t index = offset; index < listed.size() && index < offset + size; ++index)
        page["value"].push_back(resource(*listed[index], immutable));
    if (offset + size < listed.size())
        page["@odata.nextLink"] = url().toStdString() + request.path + "?$skiptoken=" + std::to_string(offset + size);
    else
        page["@odata.deltaLink"] = deltaLink(request, clock_);
    answerJson(response, 200, page.dump());
}

std::string FakeGraphService::deltaLink(const httplib::Request& request, long long token) const
{
    return url().toStdString() + request.path + "?$deltatoken=" + std::to_string(token);
}

void FakeGraphService::message(const std::string& path, const httplib::Request& request, httplib::Response& response)
{
    const bool immutable = prefersImmutableIds(request);
    const auto slash = path.find('/');
    // Splits "m1/attachments" into the id "m1" and the action "/attachments"; without a slash the
    // whole path is the id. An unknown id answers 404 before the method is looked at, so the 405
    // at the end means a known message with an unsupported action.
    Stored* stored = find(path.substr(0, slash), immutable);
    if (!stored)
        return answerJson(response, 404, notFound);
    const std::string action = slash == std::string::npos ? std::string() : path.substr(slash);
    // An empty body is read as an empty object, so that value() gives its defaults; on anything
    // but an object it throws. Parsing itself does not throw: broken text gives a discarded value,
    // for which contains() is false.
    const Json body = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
    if (request.method == "GET" && action.empty())
        return answerJson(response, 200, resource(*stored, immutable).dump());
    if (request.method == "GET" && action == "/attachments")
        return attachments(stored->message, response);
    if (request.method == "GET" && action.rfind("/attachments/", 0) == 0)
        return attachment(stored->message, action.substr(std::string("/attachments/").size()), response);
    if (request.method == "PATCH" && action.empty()) {
        // A field missing from the body keeps its value.
        if (body.contains("isRead"))
            stored->message.isRead = body.at("isRead").get<bool>();
        // Any status other than "flagged", or none at all, clears the flag.
        if (body.contains("flag"))
            stored->message.flagged = body.at("flag").value("flagStatus", "") == "flagged";
        // Stamped even when no value changed, so the next delta lists the message in any case.
        stored->changedAt = ++clock_;
        return answerJson(response, 200, resource(*stored, immutable).dump());
    }
    if (request.method == "POST" && action == "/move") {
        std::string destination = body.value("destinationId", "");
        // The destination may be a folder's id or its well-known name. Ids are turned into names,
        // "AAMkFolder-archive" into "archive", because messages store and compare names.
        for (const std::string& name : wellKnownFolders) {
            if (destination == folderId(name))
                destination = name;
        }
        if (!isWellKnown(destination))
            return answerJson(response, 400,
                              R"({"error":{"code":"ErrorInvalidIdMalformed","message":"Id is malformed."}})");
        relocate(*stored, destination);
        // Built after the move, so a client without immutable ids gets the new id here, such as
        // "m1-at1" after "m1-at0", and must use it from then on.
        return answerJson(response, 201, resource(*stored, immutable).dump());
    }
    if (request.method == "POST" && (action == "/send" || action.rfind("/attachments", 0) == 0))
        return draftAction(*stored, action, body, response);
    if (request.method == "DELETE" && action.empty()) {
        // The departure has to be recorded first, while the message still exists: it is all that
        // later tells a delta call of the deletion. The message is removed outright and not moved
        // to Deleted Items. `stored` dangles once messages_ has erased it, so that comes last.
        departures_.push_back({.at = ++clock_, .id = stored->message.id, .folder = stored->message.folder});
        order_.erase(std::find(order_.begin(), order_.end(), stored->message.id));
        messages_.erase(stored->message.id);
        response.status = 204;
        return;
    }
    answerJson(response, 405, R"({"error":{"code":"ErrorInvalidRequest","message":"Unsupported."}})");
}

FakeGraphService::Stored* FakeGraphService::find(const std::string& id, bool immutable)
{
    const auto mark = id.rfind("-at");
    // Without immutable ids the last "-at<moves>" is cut off for the lookup, and the full id is
    // then compared with the current one. After two moves "m1-at2" is found, while "m1-at1" and
    // the bare "m1" give null. rfind keeps ids working that contain "-at" themselves.
    const auto found = messages_.find(immutable || mark == std::string::npos ? id : id.substr(0, mark));
    if (found == messages_.end() || idOf(found->second, immutable) != id)
        return nullptr;
    return &found->second;
}

std::string FakeGraphService::idOf(const Stored& stored, bool immutable)
{
    // Without immutable ids a message's id names its place: it changes with
    // every move.
    return immutable ? stored.message.id : stored.message.id + "-at" + std::to_string(stored.moves);
}

FakeGraphService::Json FakeGraphService::resource(const Stored& stored, bool immutable) const
{
    const Message& message = stored.message;
    // Without a conversation id of its own a message gets one made from its id, so it forms a
    // conversation by itself. isDraft is left out here; createDraft adds it to its answer.
    return Json{{"id", idOf(stored, immutable)},
                {"conversationId", message.conversationId.empty() ? "conv-" + message.id : message.conversationId},
                {"parentFolderId", folderId(message.folder)},
                {"isRead", message.isRead},
                {"flag", {{"flagStatus", message.flagged ? "flagged" : "notFlagged"}}},
                {"subject", message.subject},
                {"bodyPreview", "Body of " + message.subject},
                {"body", {{"contentType", "text"}, {"content", "Body of " + message.subject}}},
                {"hasAttachments", !message.attachments.empty() || !message.attachedMessages.empty()},
                {"from", {{"emailAddress", {{"name", message.from}, {"address", message.from}}}}}};
}

void FakeGraphService::attachments(const Message& message, httplib::Response& response)
{
    Json list = Json::array();
    // Files and attached messages are numbered separately from 0, as "m1-a0" and "m1-i0". The ids
    // build on the immutable message id, so a move does not change them.
    for (std::size_t index = 0; index < message.attachments.size(); ++index) {
        list.push_back(Json{{"@odata.type", "#microsoft.graph.fileAttachment"},
                            {"id", message.id + "-a" + std::to_string(index)},
                            {"name", message.attachments[index]},
                            {"contentType", "application/octet-stream"},
                            {"size", 100}});
    }
    for (std::size_t index = 0; index < message.attachedMessages.size(); ++index) {
        list.push_back(Json{{"@odata.type", "#microsoft.graph.itemAttachment"},
                            {"id", message.id + "-i" + std::to_string(index)},
                            {"name", "Attached message " + std::to_string(index + 1)},
                            {"contentType", nullptr},
                            {"size", message.attachedMessages[index].size()}});
    }
    answerJson(response, 200, Json{{"value", std::move(list)}}.dump());
}

void FakeGraphService::attachment(const Message& message, const std::string& rest, httplib::Response& response)
{
    const std::string valueSuffix = "/$value";
    // "m1-i0/$value" asks for the raw content of "m1-i0"; without the suffix the same id answers
    // its description as JSON.
    const bool raw = rest.size() > valueSuffix.size() &&
                     rest.compare(rest.size() - valueSuffix.size(), valueSuffix.size(), valueSuffix) == 0;
    const std::string id = raw ? rest.substr(0, rest.size() - valueSuffix.size()) : rest;
    const std::string itemPrefix = message.id + "-i";
    // Serves attached messages; an id of another form, or of another message, answers 404.
    if (id.rfind(itemPrefix, 0) != 0)
        return answerJson(response, 404, notFound);
    const std::size_t index = std::stoul(id.substr(itemPrefix.size()));
    if (index >= message.attachedMessages.size())
        return answerJson(response, 404, notFound);
    if (raw) {
        response.status = 200;
        response.set_content(message.attachedMessages[index], "text/plain");
        return;
    }
    answerJson(response, 200,
               Json{{"@odata.type", "#microsoft.graph.itemAttachment"},
                    {"id", id},
                    {"name", "Attached message " + std::to_string(index + 1)},
                    {"contentType", nullptr},
                    {"size", message.attachedMessages[index].size()}}
                   .dump());
}

void FakeGraphService::createDraft(const httplib::Request& request, httplib::Response& response)
{
    const Json body = Json::parse(request.body, nullptr, false);
    // The parser is told not to throw, and broken text gives a value that is no object, so this
    // one test covers both unreadable JSON and JSON of another kind.
    if (!body.is_object())
        return answerJson(response, 400, R"({"error":{"code":"BadRequest","message":"Unreadable body."}})");
    // The counter is never turned back, so the id of a deleted draft is not given out again.
    Message draft{.id = "draft" + std::to_string(++created_),
                  .folder = "drafts",
                  .subject = body.value("subject", ""),
                  .isDraft = true,
                  .internetMessageId = body.value("internetMessageId", "")};
    order_.push_back(draft.id);
    // Copied before the draft is moved from, since the id is still needed as the key and for the
    // answer.
    const std::string id = draft.id;
    messages_[id] = Stored{.message = std::move(draft), .changedAt = ++clock_};
    // The id given is the immutable one whatever the request prefers, so later requests find the
    // draft by it when they ask for immutable ids.
    Json answer = resource(messages_.at(id), true);
    answer["isDraft"] = true;
    answerJson(response, 201, answer.dump());
}

void FakeGraphService::findByInternetId(const httplib::Request& request, httplib::Response& response)
{
    const auto wanted = internetIdOf(request.get_param_value("$filter"));
    if (!wanted)
        return answerJson(response, 400, R"({"error":{"code":"BadRequest","message":"Unsupported filter."}})");
    Json list = Json::array();
    for (const std::string& id : order_) {
        const Message& message = messages_.at(id).message;
        // Messages without an internet message id never match, not even a filter for an empty one.
        if (!message.internetMessageId.empty() && message.internetMessageId == *wanted)
            list.push_back({{"id", message.id}, {"isDraft", message.isDraft}});
    }
    answerJson(response, 200, Json{{"value", std::move(list)}}.dump());
}

void FakeGraphService::draftAction(Stored& stored, const std::string& action, const Json& body,
                                   httplib::Response& response)
{
    Message& message = stored.message;
    // Sending clears isDraft, so a second /send of the same message, or an attachment added after
    // it, ends here with 400.
    if (!message.isDraft)
        return answerJson(response, 400, R"({"error":{"code":"ErrorInvalidOperation","message":"Not a draft."}})");
    if (action == "/attachments") {
        const std::string bytes =
            QByteArray::fromBase64(QByteArray::fromStdString(body.value("contentBytes", ""))).toStdString();
        if (bytes.size() >= inlineAttachmentLimit)
            return answerJson(response, 413, tooLarge);
        // Names and bytes are parallel lists and must grow together. Messages put in with add()
        // may have names without bytes, so the two line up just for attachments that all came
        // through the API.
        message.attachments.push_back(body.value("name", "attachment"));
        message.attachmentBytes.push_back(bytes);
        return answerJson(response, 201, Json{{"id", message.id + "-a" + std::to_string(message.attachments.size())}}.dump());
    }
    if (action == "/attachments/createUploadSession") {
        const Json item = body.value("AttachmentItem", Json::object());
        const std::string session = std::to_string(uploads_.size() + 1);
        // Records what is to come; the draft gets its attachment when uploadRange has received the
        // last byte.
        uploads_[session] = {.messageId = message.id, .name = item.value("name", "attachment"),
                             .size = item.value("size", std::size_t(0))};
        return answerJson(response, 201,
                          Json{{"uploadUrl", url().toStdString() + uploadPrefix + session},
                               {"expirationDateTime", "2030-01-01T00:00:00Z"},
                               {"nextExpectedRanges", {"0-"}}}
                              .dump());
    }
    // The caller passes on any action that starts with "/attachments", so unknown ones end up
    // here.
    if (action != "/send")
        return answerJson(response, 404, notFound);
    message.isDraft = false;
    // "outbox" is not a well-known folder, so no folder listing shows the message until its copy
    // is filed, while findByInternetId still finds it.
    message.folder = "outbox";
    stored.changedAt = ++clock_;
    // With a delay of 3 the next two requests leave 2 and 1, and the third files the copy before
    // it is answered. The /send itself does not count, as fileSentCopies ran before it.
    sentCopiesDue_[message.id] = sentCopyDelay_;
    // Tested after the message was sent, so the failure hides a success: a client that simply
    // repeats /send gets 400, and has to look the message up to learn that it went out. The flag
    // is cleared, so one answer is lost per call.
    if (loseNextSendAnswer_) {
        loseNextSendAnswer_ = false;
        return answerJson(response, 500, internalError);
    }
    response.status = 202;
}

void FakeGraphService::uploadRange(const httplib::Request& request, httplib::Response& response)
{
    // The upload URL carries its own authorisation; a bearer token fails it.
    if (request.has_header("Authorization"))
        return answerJson(response, 401, R"({"error":{"code":"InvalidAuthenticationToken","message":"Unexpected."}})");
    const auto session = uploads_.find(request.path.substr(uploadPrefix.size()));
    if (session == uploads_.end())
        return answerJson(response, 404, notFound);
    UploadSession& upload = session->second;
    std::size_t start = 0, end = 0, total = 0;
    const std::string range = request.get_header_value("Content-Range");
    // The end is inclusive: "bytes 0-99/250" needs a body of 100 bytes, and the next range must
    // start at 100, the number of bytes received so far. A gap, a range sent again or a total
    // other than the one announced answers 416 and leaves the session as it was.
    if (std::sscanf(range.c_str(), "bytes %zu-%zu/%zu", &start, &end, &total) != 3 || start != upload.bytes.size()
        || end + 1 - start != request.body.size() || total != upload.size || request.body.size() >= requestLimit)
        return answerJson(response, 416, R"({"error":{"code":"InvalidRange","message":"Unexpected range."}})");
    upload.bytes += request.body;
    // Tells the client where to go on, "100-" after the first 100 bytes.
    if (upload.bytes.size() < upload.size)
        return answerJson(response, 200, Json{{"nextExpectedRanges", {std::to_string(upload.bytes.size()) + "-"}}}.dump());
    Message& message = messages_.at(upload.messageId).message;
    message.attachments.push_back(upload.name);
    // Name and bytes are taken over before the session is erased, because `upload` refers into it.
    message.attachmentBytes.push_back(std::move(upload.bytes));
    uploads_.erase(session);
    response.status = 201;
}

void FakeGraphService::fileSentCopies()
{
    // The iterator moves on in two ways: by ++ for an entry that stays, and by the result of erase
    // for one that goes, since erasing invalidates its own iterator.
    for (auto due = sentCopiesDue_.begin(); due != sentCopiesDue_.end();) {
        if (--due->second > 0) {
            ++due;
            continue;
        }
        const auto found = messages_.find(due->first);
        // The message may have been deleted while on its way; its entry is then dropped without
        // effect.
        if (found != messages_.end())
            relocate(found->second, "sentitems");
        due = sentCopiesDue_.erase(due);
    }
}

bool FakeGraphService::takesNoToken(const httplib::Request& request) const
{
    // Must agree with uploadRange, which refuses a request that does carry a token.
    return request.path.rfind(uploadPrefix, 0) == 0;
}

void FakeGraphService::removeFolder(const std::string& wellKnownName)
{
    std::lock_guard lock(mutex_);
    // Marks the name alone; messages stored under it stay where they are.
    missingFolders_.insert(wellKnownName);
}

void FakeGraphService::loseNextSendAnswer()
{
    std::lock_guard lock(mutex_);
    loseNextSendAnswer_ = true;
}

void FakeGraphService::setSentCopyDelay(int requests)
{
    std::lock_guard lock(mutex_);
    // Copied when a message is sent, so copies already on their way keep their old count. 0 and 1
    // both file the copy at the next request.
    sentCopyDelay_ = requests;
}

std::vector<FakeGraphService::Message> FakeGraphService::sentMessages()
{
    std::lock_guard lock(mutex_);
    std::vector<Message> sent;
    for (const std::string& id : order_) {
        const Message& message = messages_.at(id).message;
        // The internet message id tells messages sent through the API from those put in with
        // add(), which are no drafts either. A message without one is therefore not listed, even
        // if it was sent.
        if (!message.isDraft && !message.internetMessageId.empty())
            sent.push_back(message);
    }
    return sent;
}

void FakeGraphService::relocate(Stored& stored, const std::string& folder)
{
    // A move to the same folder is no move: the id without immutable ids stays valid and no delta
    // reports it.
    if (stored.message.folder == folder)
        return;
    // Departure and change share one clock value, so a token from before the move makes the old
    // folder report the removal and the new one the arrival.
    departures_.push_back({.at = ++clock_, .id = stored.message.id, .folder = stored.message.folder});
    stored.message.folder = folder;
    ++stored.moves;
    stored.changedAt = clock_;
}

void FakeGraphService::add(Message message)
{
    std::lock_guard lock(mutex_);
    // The id must be new: a repeated one would overwrite the message but stand twice in order_,
    // and so be listed twice. Ids of the form "draft1" collide with those createDraft makes.
    order_.push_back(message.id);
    const std::string id = message.id;
    messages_[id] = Stored{.message = std::move(message), .changedAt = ++clock_};
}

void FakeGraphService::addInboxMessages(int count)
{
    // Takes no lock itself, as add does so for each message. The ids start at "m1" on every call,
    // so a second call on the same mailbox would repeat them. The senders cycle through 50
    // addresses: "m1" and "m51" share sender1, and "m50" has sender0.
    for (int index = 1; index <= count; ++index) {
        add({.id = "m" + std::to_string(index),
             .from = "sender" + std::to_string(index % 50) + "@example.test",
             .subject = "Message " + std::to_string(index)});
    }
}

void FakeGraphService::moveTo(const std::string& id, const std::string& folder)
{
    std::lock_guard lock(mutex_);
    // An unknown id throws std::out_of_range. The folder name is taken as it is, without the check
    // that /move makes.
    relocate(messages_.at(id), folder);
}

void FakeGraphService::markRead(const std::string& id, bool read)
{
    std::lock_guard lock(mutex_);
    Stored& stored = messages_.at(id);
    stored.message.isRead = read;
    stored.changedAt = ++clock_;
}

void FakeGraphService::expireDeltaTokens()
{
    std::lock_guard lock(mutex_);
    // If the clock stands at 7, the newest token is 7 and the limit becomes 8, so that token is
    // refused. The next link carries at least 8 and is accepted.
    oldestToken_ = ++clock_;
}

std::string FakeGraphService::folderOf(const std::string& id)
{
    std::lock_guard lock(mutex_);
    // Gives "outbox" for a message that was sent but whose copy is not filed yet.
    const auto found = messages_.find(id);
    return found == messages_.end() ? std::string() : found->second.message.folder;
}

}  // namespace fenro::test

namespace fenro::test {

int FakeGraphService::concurrencyPlaces(const httplib::Request& request)
{
    if (request.path != graphBatchPath)
        return 1;
    const Json body = Json::parse(request.body, nullptr, false);
    // A batch takes as many places as it has calls, up to the four that run at once: 2 calls take
    // 2, 20 take 4. An empty or unreadable batch still takes one, like any single request. Without
    // the cap a large batch would exceed concurrencyLimit all by itself.
    const std::size_t calls = body.is_object() && body.contains("requests") && body.at("requests").is_array()
                                  ? body.at("requests").size()
                                  : 1;
    return int(std::clamp<std::size_t>(calls, 1, 4));
}

void FakeGraphService::refuseConcurrent(httplib::Response& response)
{
    response.set_header("Retry-After", "1");
    answerJson(response, 429,
               R"({"error":{"code":"ApplicationThrottled","message":"Application is over its MailboxConcurrency limit."}})");
}

bool FakeGraphService::answerBatch(const httplib::Request& request, httplib::Response& response)
{
    // False leaves the response untouched and tells the caller that this is no batch.
    if (request.path != graphBatchPath)
        return false;
    countBatch(answerGraphBatch(request, response, [this](const httplib::Request& call, httplib::Response& answer) {
        answerCall(call, answer);
    }));
    return true;
}

}  // namespace fenro::test
