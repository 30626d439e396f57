#pragma once
// A together-test over TCP: the sender listens for one partner, the
// receiver connects; both pair from the six-digit code and then play the
// session over the sealed channel the pairing keys.
//
// The listening port is open only while waiting: it closes as soon as the
// partner is in, and any other connection is turned away. A lost
// connection ends the test broken off on this side, every answer so far
// kept in the outcome (no reconnecting yet).
//
// What is read from the socket is bounded: the socket buffers at most
// LinkReadLimit bytes, and each piece is handed to the pairing or the
// opener before the next is read; they keep at most one frame.

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/together/pairing.h"
#include "core/together/session.h"

namespace velarin {

inline constexpr qint64 LinkReadLimit = 16 * 1024;

class TTogetherLink : public QObject {
    Q_OBJECT
public:
    // The sender plays `deck` (std::invalid_argument without one); the receiver has none.
    TTogetherLink(TTogetherRole role, std::string code, std::optional<TDeck> deck = {}, QObject* parent = nullptr);
    ~TTogetherLink() override;

    // The sender: waits for one partner on `address` (port 0: any free one).
    bool Listen(const QHostAddress& address, quint16 port = 0);
    quint16 Port() const;
    bool Listening() const { return FServer.isListening(); }
    // How long a partner that connected may take to pair before it is let
    // go: the port takes one partner only, so a silent one would hold it.
    void SetPairingTimeout(int milliseconds) { FPairingTimer.setInterval(milliseconds); }
    // The receiver: connects to the sender.
    void Connect(const QHostAddress& address, quint16 port);

    TTogetherRole Role() const { return FRole; }
    bool IsPaired() const { return FPairing && FPairing->State() == TPairing::TState::Paired; }
    // Once paired; null before.
    TTogetherSession* Session() const { return FSession.get(); }
    TSenderSession* Sender() const;
    TReceiverSession* Receiver() const;
    // The receiver's answer to its current card; false when not awaited.
    bool Answer(std::int32_t chosen);
    // The player ends the test.
    void BreakOff();
    // The bytes read but not yet handed on (bounded by LinkReadLimit).
    qint64 Buffered() const { return FSocket ? FSocket->bytesAvailable() : 0; }

signals:
    void Paired();
    // A TPairing::TFault: WrongCode, or Malformed for bytes that are no pairing.
    void PairingRefused(int fault);
    // The partner moved: a card answered or recorded, a pause, the plan.
    void PartnerChanged();
    // The test ended; Session()->Outcome() says how.
    void Ended();
    // The partner's bytes were refused and the test broke off: a
    // TFrameRefusal, or None for a sealed frame that did not open.
    void InputRefused(int refusal);
    void ConnectionLost();

private:
    struct TSocketPipe final : TBytePipe {
        QTcpSocket* Socket = nullptr;
        void Send(std::span<const std::uint8_t> bytes) override;
    };

    void Accept();
    void Attach(QTcpSocket* socket);
    void Read();
    void Feed(std::span<const std::uint8_t> bytes);
    void Open(std::span<const std::uint8_t> bytes);
    void Lost();
    void AfterSession();
    void Close();

    TTogetherRole FRole;
    std::string FCode;
    std::optional<TDeck> FDeck;
    QTcpServer FServer;
    QTimer FPairingTimer;
    QTcpSocket* FSocket = nullptr;
    TSocketPipe FWire;
    std::unique_ptr<TPairing> FPairing;
    std::unique_ptr<TSealedPipe> FSealed;
    std::unique_ptr<TOpener> FOpener;
    std::unique_ptr<TTogetherSession> FSession;
    bool FDone = false;   // refused, ended or lost: nothing more is read
};

} // namespace velarin
