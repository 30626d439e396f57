// The together-test over TCP on 127.0.0.1: a whole test of every exercise
// kind ends the same, verified, on both sides; a wrong code is refused on
// both; the sender's port closes once its partner is in; a partner that
// vanishes mid-test leaves the other side broken off with its answers; and
// bytes that are no pairing or no sealed frame, a few or endless, are
// refused without a hang and without the buffer growing past its limit.

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <random>

#include "core/together/commitment.h"
#include "ui/together/link.h"

using namespace velarin;

namespace {

const QHostAddress Loopback(QHostAddress::LocalHost);

// Both ends of one connection, living in the same thread. Construction only starts the connection;
// the pairing goes on while the event loop runs, so tests wait for its results with the QTRY
// macros. Deck must stay declared before Sender, because members are initialised in the order of
// declaration and Sender is built from it.
struct TPair {
    TDeck Deck;
    TTogetherLink Sender;
    TTogetherLink Receiver;
    TPair(const TTestPlan& plan, const std::string& senderCode, const std::string& receiverCode)
        : Deck(DrawDeck(plan)), Sender(TTogetherRole::Sender, senderCode, Deck), Receiver(TTogetherRole::Receiver, receiverCode)
    {
        // Listening comes first, as the receiver needs the port it yields. Failure ends the
        // program because a QVERIFY here would leave just the constructor and let the test run on
        // with a dead pair.
        if (!Sender.Listen(Loopback))
            qFatal("cannot listen on the loopback");
        Receiver.Connect(Loopback, Sender.Port());
    }
};

// Polled from the moment a pair is built, when the link may have no receiver yet; the null check
// makes that count as not awaiting.
bool AwaitingAnswer(const TTogetherLink& link)
{
    return link.Receiver() && link.Receiver()->AwaitingAnswer();
}

} // namespace

class TTogetherLinkTest : public QObject {
    Q_OBJECT
private slots:
    void AWholeTestOfEveryKindEndsTheSameVerifiedOnBothSides();
    void AWrongCodeIsRefusedOnBothSides();
    void ThePortClosesOnceThePartnerIsIn();
    void APartnerThatVanishesLeavesTheOtherBrokenOffWithItsAnswers();
    void ASilentPartnerIsLetGoAfterThePairingTimeout();
    void GarbageIsRefusedAndTheBufferStaysBounded_data();
    void GarbageIsRefusedAndTheBufferStaysBounded();
};

void TTogetherLinkTest::AWholeTestOfEveryKindEndsTheSameVerifiedOnBothSides()
{
    for (int kind = 0; kind < ExerciseKindCount; ++kind) {
        // Feedback alternates with the kind: on for 0, 2, 4 and so on, off for the odd ones. Each
        // kind is thus played with one of the two settings.
        const bool feedback = kind % 2 == 0;
        TPair p({static_cast<TExerciseKind>(kind), 10, feedback}, "314159", "314159");
        // The spies are connected before the event loop next runs, so no signal of the exchange
        // can slip past them.
        QSignalSpy senderEnded(&p.Sender, &TTogetherLink::Ended), receiverEnded(&p.Receiver, &TTogetherLink::Ended);
        QSignalSpy senderPaired(&p.Sender, &TTogetherLink::Paired), receiverPaired(&p.Receiver, &TTogetherLink::Paired);
        const std::int32_t options = KindInfo(static_cast<TExerciseKind>(kind)).Options;
        for (std::int32_t i = 0; i < 10; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(AwaitingAnswer(p.Receiver), 5000);
            // The sender shows the card the receiver is at, and answering
            // it right on even cards gives a known count of hits.
            QTRY_VERIFY_WITH_TIMEOUT(p.Sender.Sender()->ShownCard().has_value(), 5000);
            // The optional is read only after the wait above has seen a value in it.
            const std::int32_t card = *p.Sender.Sender()->ShownCard();
            QCOMPARE(card, p.Deck.Cards[static_cast<std::size_t>(i)]);
            // On odd turns the answer is the next option, wrapped round: with 5 options, card 4 is
            // answered with 0. That is a valid option but the wrong one. Turns 0, 2, 4, 6 and 8
            // are right, which makes the 5 hits checked below.
            QVERIFY(p.Receiver.Answer(i % 2 == 0 ? card : (card + 1) % options));
        }
        // The two sides learn of the end separately, so each is waited for before its outcome is
        // read.
        QTRY_COMPARE_WITH_TIMEOUT(senderEnded.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(receiverEnded.count(), 1, 5000);
        QCOMPARE(senderPaired.count(), 1);
        QCOMPARE(receiverPaired.count(), 1);
        const TTogetherOutcome& s = p.Sender.Session()->Outcome();
        const TTogetherOutcome& r = p.Receiver.Session()->Outcome();
        QCOMPARE(s.End, TTogetherEnd::Completed);
        QCOMPARE(r.End, TTogetherEnd::Completed);
        QCOMPARE(s.Hits, 5);
        QCOMPARE(r.Hits, 5);
        QCOMPARE(s.Answered, 10);
        QCOMPARE(r.Answered, 10);
        QCOMPARE(s.Judgement.Verdict, r.Judgement.Verdict);
        // The receiver was built without a deck, so the cards it lists have reached it during the
        // test, and they must match the sender's in order.
        QCOMPARE(p.Receiver.Receiver()->Cards(), p.Deck.Cards);
    }
}

void TTogetherLinkTest::AWrongCodeIsRefusedOnBothSides()
{
    // The codes differ in the last digit alone, so a near miss has to be refused like any other
    // wrong code.
    TPair p({ekColours, 10, true}, "111111", "111112");
    QSignalSpy senderRefused(&p.Sender, &TTogetherLink::PairingRefused), receiverRefused(&p.Receiver, &TTogetherLink::PairingRefused);
    QSignalSpy paired(&p.Sender, &TTogetherLink::Paired);
    QTRY_COMPARE_WITH_TIMEOUT(senderRefused.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(receiverRefused.count(), 1, 5000);
    // The first index picks the emission, the second its argument, which carries the fault as a
    // number.
    QCOMPARE(senderRefused.at(0).at(0).toInt(), static_cast<int>(TPairing::TFault::WrongCode));
    QCOMPARE(receiverRefused.at(0).at(0).toInt(), static_cast<int>(TPairing::TFault::WrongCode));
    QCOMPARE(paired.count(), 0);
    // A session exists only after a successful pairing, so neither side may have one here.
    QVERIFY(!p.Sender.Session());
    QVERIFY(!p.Receiver.Session());
}

void TTogetherLinkTest::ThePortClosesOnceThePartnerIsIn()
{
    TPair p({ekDigits, 10, true}, "222222", "222222");
    QVERIFY(p.Sender.Listening());
    // Read while the listener is open, since the number is needed after it has closed.
    const quint16 port = p.Sender.Port();
    QSignalSpy paired(&p.Sender, &TTogetherLink::Paired);
    QTRY_COMPARE_WITH_TIMEOUT(paired.count(), 1, 5000);
    QVERIFY(!p.Sender.Listening());
    QTcpSocket late;
    QSignalSpy refused(&late, &QTcpSocket::errorOccurred);
    late.connectToHost(Loopback, port);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 5000);
    // A refusal, unlike a timeout, shows that nothing listens at the port any more.
    QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    // The test itself goes on.
    QTRY_VERIFY_WITH_TIMEOUT(AwaitingAnswer(p.Receiver), 5000);
}

void TTogetherLinkTest::APartnerThatVanishesLeavesTheOtherBrokenOffWithItsAnswers()
{
    // Either side may vanish; the other keeps what it knows.
    for (const bool senderVanishes : {false, true}) {
        TPair p({ekFigures, 10, false}, "333333", "333333");
        for (std::int32_t i = 0; i < 3; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(AwaitingAnswer(p.Receiver), 5000);
            // The answers are 0, 1 and 2. Whether they are right does not matter, as only their
            // number is checked.
            QVERIFY(p.Receiver.Answer(i % 5));
        }
        // An answer counts at the receiver before it has crossed the connection. Without this wait
        // the cut could overtake the third one and leave the sender with two.
        QTRY_COMPARE_WITH_TIMEOUT(p.Sender.Session()->Answers().size(), std::size_t{3}, 5000);
        TTogetherLink& stays = senderVanishes ? p.Receiver : p.Sender;
        TTogetherLink& goes = senderVanishes ? p.Sender : p.Receiver;
        QSignalSpy lost(&stays, &TTogetherLink::ConnectionLost), ended(&stays, &TTogetherLink::Ended);
        // Reaches the link's socket as its QObject child. The abort drops the connection at once
        // and discards unsent data, so the other side gets no farewell message.
        goes.findChild<QTcpSocket*>()->abort();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        // Checked without another wait: Ended must have arrived by the time the loss is seen.
        QCOMPARE(ended.count(), 1);
        const TTogetherOutcome& o = stays.Session()->Outcome();
        QCOMPARE(o.End, TTogetherEnd::BrokenOff);
        QCOMPARE(o.Answered, 3);
        QCOMPARE(stays.Session()->Answers().size(), std::size_t{3});
        // The receiver takes no more answers in either round, whether it stayed or was the one to
        // go.
        QVERIFY(!p.Receiver.Answer(0));
    }
}

void TTogetherLinkTest::ASilentPartnerIsLetGoAfterThePairingTimeout()
{
    TTogetherLink sender(TTogetherRole::Sender, "555555", DrawDeck({ekColours, 10, true}));
    // Shortens the timeout to 200 ms before a partner can connect, well inside the 5000 ms the
    // test is ready to wait.
    sender.SetPairingTimeout(200);
    QVERIFY(sender.Listen(Loopback));
    QSignalSpy lost(&sender, &TTogetherLink::ConnectionLost);
    QTcpSocket silent;
    silent.connectToHost(Loopback, sender.Port());
    // The system completes the connection from the listening queue, so this can succeed before the
    // link has handled its new partner; that happens once the event loop runs below.
    QVERIFY(silent.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY(!sender.IsPaired());
}

// No row sets both toSender and afterPairing. The test pairs in its receiver branch alone, while
// its closing checks look at afterPairing by itself, so a new row has to keep to this.
void TTogetherLinkTest::GarbageIsRefusedAndTheBufferStaysBounded_data()
{
    QTest::addColumn<bool>("toSender");
    QTest::addColumn<bool>("afterPairing");
    QTest::addColumn<bool>("endless");
    QTest::newRow("to the sender, a few bytes") << true << false << false;
    QTest::newRow("to the sender, endless") << true << false << true;
    QTest::newRow("to the receiver, a few bytes") << false << false << false;
    QTest::newRow("to the receiver, endless") << false << false << true;
    QTest::newRow("to the receiver once paired, a few bytes") << false << true << false;
    QTest::newRow("to the receiver once paired, endless") << false << true << true;
}

void TTogetherLinkTest::GarbageIsRefusedAndTheBufferStaysBounded()
{
    QFETCH(bool, toSender);
    QFETCH(bool, afterPairing);
    QFETCH(bool, endless);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(43);
    // The generator is captured by reference and moves on with each call, so successive blocks
    // differ.
    auto garbage = [&](int size) {
        QByteArray bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        return bytes;
    };

    TDeck deck = DrawDeck({ekBlackWhite, 10, true});
    std::unique_ptr<TTogetherLink> link;
    QTcpServer fakeSender;
    QTcpSocket fake;
    // Points to the test's end of the connection in both branches, so the code that writes garbage
    // need not know which role the link plays.
    QTcpSocket* wire = &fake;
    if (toSender) {
        link = std::make_unique<TTogetherLink>(TTogetherRole::Sender, "444444", deck);
        QVERIFY(link->Listen(Loopback));
        fake.connectToHost(Loopback, link->Port());
        QVERIFY(fake.waitForConnected(5000));
    } else {
        QVERIFY(fakeSender.listen(Loopback));
        link = std::make_unique<TTogetherLink>(TTogetherRole::Receiver, "444444");
        link->Connect(Loopback, fakeSender.serverPort());
        QTRY_VERIFY_WITH_TIMEOUT(fakeSender.hasPendingConnections(), 5000);
        // The socket belongs to fakeSender, which therefore has to outlive every use of wire.
        wire = fakeSender.nextPendingConnection();
        if (afterPairing) {
            // A real pairing first, relayed by a sender's pairing of its own.
            struct TWirePipe final : TBytePipe {
                QTcpSocket* Socket;
                void Send(std::span<const std::uint8_t> bytes) override { Socket->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())); }
            } pipe;
            // Set before the pairing starts, because Send writes through this pointer.
            pipe.Socket = wire;
            TPairing pairing(TTogetherRole::Sender, pipe, "444444");
            pairing.Start();
            // The condition does the work as well as the waiting. Each poll reads what has
            // arrived, possibly nothing, passes it to the pairing and then, through the comma
            // operator, yields whether the pairing has left its initial state.
            QTRY_VERIFY_WITH_TIMEOUT((pairing.Received([&] {
                                          const QByteArray b = wire->readAll();
                                          return std::vector<std::uint8_t>(b.begin(), b.end());
                                      }()),
                                      pairing.State() != TPairing::TState::Pairing),
                                     5000);
            // The wait above also ends on a refusal, so success is checked separately.
            QCOMPARE(pairing.State(), TPairing::TState::Paired);
            // The link completes its own half of the pairing on its own; garbage sent earlier
            // could still be taken for a pairing message.
            QTRY_VERIFY_WITH_TIMEOUT(link->IsPaired(), 5000);
        }
    }
    QSignalSpy pairingRefused(link.get(), &TTogetherLink::PairingRefused), inputRefused(link.get(), &TTogetherLink::InputRefused);
    QSignalSpy lost(link.get(), &TTogetherLink::ConnectionLost);
    // Adds up both signals, because which one is expected depends on whether the link was paired.
    auto refusedOrGone = [&] { return pairingRefused.count() + inputRefused.count() > 0; };

    // Stays 0 in the rows with a few bytes; the limit is put to the test by the endless ones.
    qint64 mostBuffered = 0;
    if (endless) {
        // Keep writing, after the refusal too, until the link closes: what it
        // holds must stay under its limit all the while.
        qint64 written = 0;
        QDeadlineTimer deadline(3000);
        // Three things end the flood: the link closing the connection, 64 MiB written, or three
        // seconds passing.
        while (!deadline.hasExpired() && written < 64 * 1024 * 1024 && wire->state() == QAbstractSocket::ConnectedState) {
            // A socket's write buffer grows without bound by default. Another 64 KiB is added only
            // while less than 256 KiB is waiting, so the test's own side stays below 320 KiB.
            if (wire->bytesToWrite() < 256 * 1024)
                written += wire->write(garbage(64 * 1024));
            // Both ends share this thread, so the link reads nothing unless events are processed
            // between writes.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            mostBuffered = std::max(mostBuffered, link->Buffered());
        }
    } else {
        // Enough for a whole pairing message or sealed frame, whatever its length says.
        wire->write(garbage(4096));
    }
    QTRY_VERIFY_WITH_TIMEOUT(refusedOrGone(), 5000);
    QVERIFY(mostBuffered <= LinkReadLimit);
    // Exactly one refusal in total: garbage that keeps coming after it must not be reported again.
    QCOMPARE(pairingRefused.count() + inputRefused.count(), 1);
    if (afterPairing) {
        // Once paired, bad bytes count as refused input and break off the running session; before
        // that they are a malformed pairing.
        QCOMPARE(inputRefused.count(), 1);
        QCOMPARE(link->Session()->Outcome().End, TTogetherEnd::BrokenOff);
    } else {
        QCOMPARE(pairingRefused.at(0).at(0).toInt(), static_cast<int>(TPairing::TFault::Malformed));
    }
    // The link closes its end: the partner sees it go.
    QTRY_COMPARE_WITH_TIMEOUT(wire->state(), QAbstractSocket::UnconnectedState, 5000);
}

// Sockets and timers need an event loop but no windows, so a core application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TTogetherLinkTest)
#include "ui_together_link.moc"
