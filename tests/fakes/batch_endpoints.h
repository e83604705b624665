#pragma once

#include <httplib.h>

#include <functional>
#include <string>

namespace fenro::test {

// The batch endpoints of Gmail and Microsoft Graph as the services document
// them, for the in-process fakes: each takes a batch request apart, answers
// every call through `answerCall` as if it had come alone, and puts the
// answers together. Each returns how many calls the batch held, 0 when it
// refused the batch whole.
using CallAnswerer = std::function<void(const httplib::Request& call, httplib::Response& response)>;

inline const std::string gmailBatchPath = "/batch/gmail/v1";
inline const std::string graphBatchPath = "/v1.0/$batch";

// A multipart/mixed body of at most 100 "application/http" parts, each a
// call given by its path (never a whole URL), run with the outer request's
// headers (Content-* aside) under its own; answered by multipart/mixed parts
// "HTTP/1.1 <status>" named "response-<Content-ID>".
int answerGoogleBatch(const httplib::Request& request, httplib::Response& response, const CallAnswerer& answerCall);

// {"requests": [...]} of at most 20 calls, each with a unique id, a method and
// a URL below the version root, run with the batch's Authorization and only
// its own other headers; answered by {"responses": [...]} with each call's
// id, status, headers and body, in another order than asked.
int answerGraphBatch(const httplib::Request& request, httplib::Response& response, const CallAnswerer& answerCall);

}  // namespace fenro::test
