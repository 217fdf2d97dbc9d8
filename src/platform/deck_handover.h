#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace brisolo {

// Hands a deck's path from a second start of the program to the one that already runs, over
// a local socket in the user's private runtime folder. Only one absolute path is accepted from
// a peer of the same user; anything else is dropped unread.
class DeckHandover final : public QObject {
    Q_OBJECT

  public:
    explicit DeckHandover(QObject* parent = nullptr);
    ~DeckHandover() override;

    // The socket's path: <runtime folder>/brisolo-deck.socket; empty when the runtime folder
    // is missing or not the user's own private folder.
    static QString SocketPath();

    // Starts listening, replacing a socket left by a run that ended without removing it. Call
    // it only while holding the single-instance guard, so no live owner can be displaced.
    bool Listen(const QString& socketPath = SocketPath());

    // Sends a path to the running program; true once it confirmed receipt. Waits for a
    // program that is still starting up to begin listening, up to the timeout.
    static bool Send(const QString& deckPath, const QString& socketPath = SocketPath(),
                     int timeoutMs = 3000);

    // A path that can be handed over: absolute, UTF-8, no control characters, not too long.
    static bool IsAcceptablePath(const QByteArray& bytes);

  signals:
    void deckArrived(const QString& path);

  private:
    struct Peer;
    void Accept();
    void Read(Peer* peer);
    void Drop(Peer* peer);

    int listener_ = -1;
    QString socketPath_;
    QSocketNotifier* incoming_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::vector<std::unique_ptr<Peer>> dropped_;
};

}  // namespace brisolo
