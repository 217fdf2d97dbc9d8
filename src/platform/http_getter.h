#pragma once

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace brisolo {

// One GET as the downloader asks for it.
struct HttpGetRequest {
    QUrl address;
    int transferTimeoutMs = 0;
    qint64 maxBytes = 0;
    // Less than this within a whole transfer timeout span fails the transfer.
    qint64 lowSpeedBytes = 0;
    // Bytes so far and the announced total (when there is one), while within maxBytes.
    std::function<void(qint64 received, qint64 total)> progress;
    // Once, at the end: the body of a 2xx answer within maxBytes; empty for any failure.
    std::function<void(const QByteArray& body)> finished;
};

// Runs GETs on the user-interface thread. Requests still running when it is destroyed end
// without calling back.
class HttpGetter {
  public:
    virtual ~HttpGetter() = default;
    virtual void Get(HttpGetRequest request) = 0;
};

// The network module's one entry point.
extern "C" HttpGetter* brisolo_make_http_getter();

// The network stack is mapped only when a transfer first needs it: this loads the module
// (lib/brisolo/ beside the program's bin/) at its first call. Null when it is missing.
std::unique_ptr<HttpGetter> MakeHttpGetter();

}  // namespace brisolo
