/*
 * Runs a two-player test over a single TCP connection. Incoming bytes pass from Read to Feed,
 * which gives them to the pairing until it has keys, and afterwards to Open, which unseals frames
 * for the session; the session's own frames leave through the sealed pipe and the socket. FDone
 * marks the end by refusal, finish or loss, and is set before PairingRefused, Ended or
 * ConnectionLost is emitted, so that later events change nothing. The sender begins with Listen,
 * the receiver with Connect.
 */
#include "ui/together/link.h"

#include <stdexcept>
#include <vector>

namespace velarin {

void TTogetherLink::TSocketPipe::Send(std::span<const std::uint8_t> bytes)
{
    // Bytes for a socket that is missing, still connecting or already closing are dropped
    // silently.
    if (Socket && Socket->state() == QAbstractSocket::ConnectedState)
        Socket->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

TTogetherLink::TTogetherLink(TTogetherRole role, std::string code, std::optional<TDeck> deck, QObject* parent)
    : QObject(parent), FRole(role), FCode(std::move(code)), FDeck(std::move(deck))
{
    if (FRole == TTogetherRole::Sender && !FDeck)
        throw std::invalid_argument("a sender needs its deck");
    connect(&FServer, &QTcpServer::newConnection, this, &TTogetherLink::Accept);
    FPairingTimer.setSingleShot(true);
    FPairingTimer.setInterval(60000);
    connect(&FPairingTimer, &QTimer::timeout, this, [this] {
        // The timer isn't stopped when pairing succeeds, so a timeout after that must be ignored
        // here.
        if (!IsPaired())
            Lost();
    });
}

TTogetherLink::~TTogetherLink()
{
    // The sessions write into the socket's pipe: they go first.
    FSession.reset();
    FSealed.reset();
    FPairing.reset();
    if (FSocket) {
        // abort() can emit disconnected, which would run Lost on a half-destroyed object, so the
        // signals are cut first.
        FSocket->disconnect(this);
        FSocket->abort();
    }
}

bool TTogetherLink::Listen(const QHostAddress& address, quint16 port)
{
    // FSocket is not reset after a connection ends, so a link that has had its partner can't
    // listen again.
    return FRole == TTogetherRole::Sender && !FSocket && FServer.listen(address, port);
}

quint16 TTogetherLink::Port() const
{
    return FServer.serverPort();
}

void TTogetherLink::Connect(const QHostAddress& address, quint16 port)
{
    if (FRole != TTogetherRole::Receiver || FSocket)
        return;
    auto* socket = new QTcpSocket(this);
    // The handlers are attached before connecting starts, so that no signal is missed.
    Attach(socket);
    socket->connectToHost(address, port);
}

TSenderSession* TTogetherLink::Sender() const
{
    // The cast is sound because Feed picks the session's type by the same FRole. Null until
    // paired.
    return FRole == TTogetherRole::Sender ? static_cast<TSenderSession*>(FSession.get()) : nullptr;
}

TReceiverSession* TTogetherLink::Receiver() const
{
    return FRole == TTogetherRole::Receiver ? static_cast<TReceiverSession*>(FSession.get()) : nullptr;
}

void TTogetherLink::Accept()
{
    // One partner only: the port closes at once, later callers are turned away.
    QTcpSocket* first = FSocket ? nullptr : FServer.nextPendingConnection();
    FServer.close();
    while (QTcpSocket* other = FServer.nextPendingConnection())
        other->abort(), other->deleteLater();
    if (!first)
        return;
    // The server owns the sockets it hands out; the link takes this one over.
    first->setParent(this);
    Attach(first);
    // An accepted socket is already connected and won't emit connected, so pairing starts here
    // rather than in Attach's handler.
    FPairing = std::make_unique<TPairing>(FRole, FWire, FCode);
    FPairing->Start();
    FPairingTimer.start();
}

void TTogetherLink::Attach(QTcpSocket* socket)
{
    FSocket = socket;
    FWire.Socket = socket;
    // Once this buffer is full, TCP flow control holds the partner back instead of memory growing.
    socket->setReadBufferSize(LinkReadLimit);
    // Frames are small and each waits for the other's: without this, Nagle and
    // the delayed acknowledgement hold an answer back some 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::connected, this, [this] {
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FPairing = std::make_unique<TPairing>(FRole, FWire, FCode);
        FPairing->Start();
        FPairingTimer.start();
    });
    connect(socket, &QTcpSocket::readyRead, this, &TTogetherLink::Read);
    connect(socket, &QTcpSocket::disconnected, this, &TTogetherLink::Lost);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // When the partner closes the connection, disconnected follows and calls Lost, so this
        // error is left to it.
        if (error != QAbstractSocket::RemoteHostClosedError)
            Lost();
    });
}

void TTogetherLink::Read()
{
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(LinkReadLimit));
    // FDone is checked for each piece, since handling one may end the test.
    while (!FDone && FSocket && FSocket->bytesAvailable() > 0) {
        const qint64 got = FSocket->read(reinterpret_cast<char*>(piece.data()), LinkReadLimit);
        if (got <= 0)
            break;
        Feed(std::span(piece.data(), static_cast<std::size_t>(got)));
    }
}

void TTogetherLink::Feed(std::span<const std::uint8_t> bytes)
{
    if (!FPairing)
        return;
    if (FPairing->State() == TPairing::TState::Pairing) {
        FPairing->Received(bytes);
        if (FPairing->State() == TPairing::TState::Refused) {
            FDone = true;
            emit PairingRefused(static_cast<int>(FPairing->Fault()));
            Close();
            return;
        }
        if (FPairing->State() != TPairing::TState::Paired)
            return;
        // Each direction has its own key. The session keeps writing through FSealed, so the pipe
        // is made first.
        FSealed = std::make_unique<TSealedPipe>(FWire, FPairing->SendKey());
        FOpener = std::make_unique<TOpener>(FPairing->ReceiveKey());
        if (FRole == TTogetherRole::Sender) {
            auto sender = std::make_unique<TSenderSession>(*FSealed, *FDeck);
            sender->Start();
            FSession = std::move(sender);
        } else {
            FSession = std::make_unique<TReceiverSession>(*FSealed);
        }
        emit Paired();
        // One read may hold the end of the pairing and the first sealed frames. Those bytes won't
        // arrive again, so they are opened now.
        const std::vector<std::uint8_t> rest = FPairing->TakeRest();
        if (!rest.empty())
            Open(rest);
        // The pairing has already consumed these bytes; going on to Open would feed them in twice.
        return;
    }
    Open(bytes);
}

void TTogetherLink::Open(std::span<const std::uint8_t> bytes)
{
    if (!FSession || FSession->Ended())
        return;
    FOpener->Feed(bytes);
    bool moved = false;
    // A piece may hold several frames or part of one. With two and a half, two reach the session
    // and the rest waits in the opener for the next piece.
    for (;;) {
        TOpener::TResult r = FOpener->Next();
        if (r.Status == TOpener::TStatus::NeedMore)
            break;
        if (r.Status == TOpener::TStatus::Refused) {
            FSession->BreakOff(TBreakReason::Protocol);
            emit InputRefused(static_cast<int>(TFrameRefusal::None));
            AfterSession();
            return;
        }
        FSession->Received(r.Bytes);
        moved = true;
        if (FSession->Ended())
            break;
    }
    // Sent once per batch, however many frames were handled.
    if (moved)
        emit PartnerChanged();
    if (FSession->Ended()) {
        const TTogetherOutcome& o = FSession->Outcome();
        // Reports only refusals made on this side; one made by the partner is left to the outcome.
        if (o.Refusal != TFrameRefusal::None && !o.ByPartner)
            emit InputRefused(static_cast<int>(o.Refusal));
        AfterSession();
    }
}

void TTogetherLink::AfterSession()
{
    // Several paths lead here, and a slot may end the test while Open is still running; FDone
    // keeps Ended from being emitted twice.
    if (FDone || !FSession || !FSession->Ended())
        return;
    FDone = true;
    emit Ended();
    Close();
}

bool TTogetherLink::Answer(std::int32_t chosen)
{
    TReceiverSession* receiver = Receiver();
    // False for the sender, before pairing, after the end, or when the session doesn't accept the
    // answer.
    if (!receiver || FDone || !receiver->Answer(chosen))
        return false;
    AfterSession();
    return true;
}

void TTogetherLink::BreakOff()
{
    // Before pairing there is no session to end, so the call does nothing.
    if (!FSession || FDone)
        return;
    FSession->BreakOff(TBreakReason::User);
    AfterSession();
}

void TTogetherLink::Lost()
{
    if (FDone)
        return;
    // What came before the close still counts: the partner's last frame may be the end.
    Read();
    // Read may have delivered the final frame and finished the test normally; then it isn't
    // reported as lost.
    if (FDone)
        return;
    FDone = true;
    if (FSession && !FSession->Ended()) {
        // Nobody is there to tell; the outcome keeps every answer so far.
        FSession->BreakOff(TBreakReason::Timeout);
    }
    emit ConnectionLost();
    // A connection lost during pairing gives ConnectionLost alone, as no test had begun.
    if (FSession)
        emit Ended();
    Close();
}

void TTogetherLink::Close()
{
    // The last frames (a refusal, the reckoning) still go out before the close.
    if (FSocket && FSocket->state() == QAbstractSocket::ConnectedState)
        FSocket->disconnectFromHost();
}

} // namespace velarin
