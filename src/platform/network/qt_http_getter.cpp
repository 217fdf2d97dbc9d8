// The network module: Qt Network and the libraries it pulls in, loaded at the first transfer.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>

#include "platform/http_getter.h"

namespace brisolo {

namespace {

class QtHttpGetter final : public HttpGetter {
  public:
    ~QtHttpGetter() override {
        for (QNetworkReply* reply : std::as_const(running_)) {
            reply->disconnect();
            reply->abort();
        }
    }

    void Get(HttpGetRequest r) override {
        QNetworkRequest request(r.address);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
        // A server that stalls must not keep a check pending for ever.
        request.setTransferTimeout(r.transferTimeoutMs);
        // The address we were given names the server we trust with the answer.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
        QNetworkReply* reply = network_.get(request);
        running_.insert(reply);
        auto state = std::make_shared<State>();
        state->request = std::move(r);

        // A server that sends a byte now and then escapes the transfer timeout; one that sends
        // less than lowSpeedBytes in a whole timeout span has failed all the same.
        auto* pace = new QTimer(reply);
        QObject::connect(pace, &QTimer::timeout, reply, [reply, state] {
            if (state->received - state->receivedAtLastLook < state->request.lowSpeedBytes) {
                reply->abort();
                return;
            }
            state->receivedAtLastLook = state->received;
        });
        pace->start(state->request.transferTimeoutMs);

        // Qt's network thread goes on reading into the reply whatever this thread checks, so
        // the reply may hold only a little at a time, taken off as it comes: a body beyond the
        // cap is never held, however much the server announces or sends.
        reply->setReadBufferSize(kReadBufferBytes);
        const auto tooLarge = [reply, state] {
            state->tooLarge = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, tooLarge] {
            state->body += reply->readAll();
            if (state->body.size() > state->request.maxBytes) tooLarge();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [state, tooLarge](qint64 received, qint64 total) {
                             state->received = received;
                             const qint64 max = state->request.maxBytes;
                             if (received > max || total > max) {
                                 tooLarge();
                                 return;
                             }
                             if (total > 0 && state->request.progress)
                                 state->request.progress(received, total);
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, state] {
            running_.remove(reply);
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QByteArray body;
            if (reply->error() == QNetworkReply::NoError && !state->tooLarge && status >= 200 &&
                status < 300) {
                body = std::move(state->body);
                body += reply->readAll();
                if (body.size() > state->request.maxBytes) body.clear();
            }
            if (state->request.finished) state->request.finished(body);
        });
    }

  private:
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    struct State {
        HttpGetRequest request;
        QByteArray body;
        bool tooLarge = false;
        qint64 received = 0;
        qint64 receivedAtLastLook = 0;
    };

    QNetworkAccessManager network_;
    QSet<QNetworkReply*> running_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HttpGetter* brisolo_make_http_getter() {
    return new QtHttpGetter;
}

}  // namespace brisolo
