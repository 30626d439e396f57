/*
 * Runs each side of the test as a step machine driven by incoming messages. Received takes
 * messages from the reader, deals with break-offs and pauses itself and gives the rest to the
 * side's Handle, which checks step, type and index before it changes anything. Index, the size of
 * FAnswers, ties cards, answers and records together on both sides. The receiver ends as soon as
 * it has sent its reckoning, the sender when that arrives; any other ending goes through
 * EndBrokenOff. After an end no more messages are read.
 */
#include "core/together/session.h"

#include <algorithm>
#include <stdexcept>

namespace velarin {

namespace {

TTogetherMessage Message(TMessageType type)
{
    TTogetherMessage m;
    m.Type = type;
    return m;
}

// Decides whether the receiver's echo is accepted, so a plan field both sides must agree on has to
// be compared here.
bool SamePlan(const TTestPlan& a, const TTestPlan& b)
{
    return a.Kind == b.Kind && a.Length == b.Length && a.Feedback == b.Feedback;
}

} // namespace

void TTogetherSession::Received(std::span<const std::uint8_t> bytes)
{
    if (Ended())
        return;
    FReader.Feed(bytes);
    // Every message read consumes its bytes, so this ends.
    while (!Ended()) {
        const auto r = FReader.Next();
        if (r.Status == TFrameReader::TStatus::NeedMore)
            return;
        if (r.Status == TFrameReader::TStatus::Refused) {
            EndBrokenOff(TBreakReason::Protocol, false, r.Refusal);
            return;
        }
        // These three are taken at any step, even before the hello; only the others depend on
        // whose turn it is.
        switch (r.Message.Type) {
        case TMessageType::BrokenOff: EndBrokenOff(r.Message.Reason, true, TFrameRefusal::None); break;
        case TMessageType::Pause: FPartnerPaused = true; break;
        case TMessageType::Resume: FPartnerPaused = false; break;
        default:
            // The frame itself was well formed, so no refusal is recorded, only the Protocol
            // reason.
            if (!Handle(r.Message))
                EndBrokenOff(TBreakReason::Protocol, false, TFrameRefusal::None);
        }
    }
}

void TTogetherSession::BreakOff(TBreakReason reason)
{
    EndBrokenOff(reason, false, TFrameRefusal::None);
}

// Only tells the partner, whose PartnerPaused then changes. No step is blocked on either side by a
// pause.
void TTogetherSession::Pause()
{
    if (!Ended())
        Send(Message(TMessageType::Pause));
}

void TTogetherSession::Resume()
{
    if (!Ended())
        Send(Message(TMessageType::Resume));
}

void TTogetherSession::Send(const TTogetherMessage& message)
{
    // Frame uses up a sequence number, so each frame made must be sent, and in order; a gap is
    // refused by the partner's reader as OutOfOrder.
    const auto frame = FWriter.Frame(message);
    FPipe.Send(frame);
}

void TTogetherSession::End(TTogetherEnd end, std::int32_t hits, TRevealCheck check)
{
    FOutcome.End = end;
    FOutcome.Check = check;
    FOutcome.Hits = hits;
    FOutcome.Answered = Index();
    // A receiver that ends before the sender's hello has no plan, and the judgement keeps its
    // default. Otherwise 3 hits after 10 of 25 cards are judged as 3 of 25.
    if (FPlan)
        FOutcome.Judgement = JudgeTest(hits, FPlan->Length, Options());
}

void TTogetherSession::EndBrokenOff(TBreakReason reason, bool byPartner, TFrameRefusal refusal)
{
    // The first ending stands; later ones neither change the outcome nor send anything.
    if (Ended())
        return;
    // A partner that broke off is not told so in return.
    if (!byPartner) {
        TTogetherMessage m = Message(TMessageType::BrokenOff);
        m.Reason = reason;
        Send(m);
    }
    FOutcome.Reason = reason;
    FOutcome.ByPartner = byPartner;
    FOutcome.Refusal = refusal;
    End(TTogetherEnd::BrokenOff, KnownHits());
}

TSenderSession::TSenderSession(TBytePipe& pipe, TDeck deck) : TTogetherSession(pipe), FDeck(std::move(deck))
{
    // Options reads FPlan, so it must be set before the cards are checked. The check is what lets
    // later code index the deck by any Index below Length.
    FPlan = FDeck.Plan;
    const bool fits = FDeck.Cards.size() == static_cast<std::size_t>(FPlan->Length) &&
                      std::all_of(FDeck.Cards.begin(), FDeck.Cards.end(), [&](std::uint8_t card) { return card < Options(); });
    if (!fits)
        throw std::invalid_argument("a deck that is not its plan's");
}

// Both messages go out without waiting for a reply, so the receiver holds the commitment before it
// can announce a card or answer one.
void TSenderSession::Start()
{
    if (FStep != TStep::Start || Ended())
        return;
    TTogetherMessage hello = Message(TMessageType::Hello);
    hello.Role = TTogetherRole::Sender;
    hello.Plan = FDeck.Plan;
    Send(hello);
    TTogetherMessage commitment = Message(TMessageType::Commitment);
    commitment.Digest = Commit(FDeck);
    Send(commitment);
    FStep = TStep::Hello;
}

std::optional<std::int32_t> TSenderSession::ShownCard() const
{
    if (FStep != TStep::Playing || !FReceiverAtCard || Ended())
        return std::nullopt;
    return FDeck.Cards[static_cast<std::size_t>(Index())];
}

bool TSenderSession::Handle(const TTogetherMessage& m)
{
    switch (FStep) {
    case TStep::Start: return false;
    case TStep::Hello:
        if (m.Type != TMessageType::Hello || m.Role != TTogetherRole::Receiver || !SamePlan(m.Plan, *FPlan))
            return false;
        FStep = TStep::Playing;
        return true;
    case TStep::Playing:
        // A second AtCard for the same card is refused, as is one for any card but the next
        // unanswered.
        if (m.Type == TMessageType::AtCard && !FReceiverAtCard && m.Index == Index()) {
            FReceiverAtCard = true;
            return true;
        }
        if (m.Type == TMessageType::Answer && FReceiverAtCard && m.Index == Index() && m.Chosen < Options()) {
            const std::int32_t card = FDeck.Cards[static_cast<std::size_t>(Index())];
            FHits += m.Chosen == card;
            // This moves Index on, so the card is looked up before it and the record below uses
            // m.Index: for card 4, m.Index stays 4 while Index is now 5.
            FAnswers.push_back(m.Chosen);
            FReceiverAtCard = false;
            // The answer is recorded before the card leaves this side.
            TTogetherMessage recorded = Message(TMessageType::Recorded);
            recorded.Index = m.Index;
            if (FPlan->Feedback)
                recorded.Card = card;
            Send(recorded);
            // Index already counts this answer: with Length 25, the answer to card 24 makes it 25
            // and triggers the reveal.
            if (Index() == FPlan->Length) {
                TTogetherMessage reveal = Message(TMessageType::Reveal);
                reveal.Cards = FDeck.Cards;
                reveal.Salt = FDeck.Salt;
                Send(reveal);
                FStep = TStep::Reckoning;
            }
            return true;
        }
        return false;
    case TStep::Reckoning:
        // A wrong count breaks the test off, while differing hits or a failed check still end it,
        // as Unverified. Either way the sender reports its own FHits.
        if (m.Type != TMessageType::End || m.Count != FPlan->Length)
            return false;
        // The receiver's hits must be the ones recorded here.
        End(m.Verified && m.Hits == FHits ? TTogetherEnd::Completed : TTogetherEnd::Unverified, FHits);
        return true;
    }
    return false;
}

bool TReceiverSession::Answer(std::int32_t chosen)
{
    if (!AwaitingAnswer() || Ended() || chosen < 0 || chosen >= Options())
        return false;
    TTogetherMessage answer = Message(TMessageType::Answer);
    answer.Index = Index();
    answer.Chosen = chosen;
    // The message took its index before this line, which advances Index. FAnswerSent then blocks a
    // second answer until the record arrives.
    FAnswers.push_back(chosen);
    FAnswerSent = true;
    Send(answer);
    return true;
}

std::int32_t TReceiverSession::KnownHits() const
{
    std::int32_t hits = 0;
    // FTold can be one shorter than FAnswers while a record is awaited, so it sets the bound. An
    // empty entry equals no number and adds nothing.
    for (std::size_t i = 0; i < FTold.size(); ++i)
        hits += FTold[i] == FAnswers[i];
    return hits;
}

bool TReceiverSession::Handle(const TTogetherMessage& m)
{
    switch (FStep) {
    case TStep::Hello:
        if (m.Type != TMessageType::Hello || m.Role != TTogetherRole::Sender)
            return false;
        // The receiver takes the plan as it comes and echoes it, which the sender checks against
        // its own.
        FPlan = m.Plan;
        {
            TTogetherMessage hello = Message(TMessageType::Hello);
            hello.Role = TTogetherRole::Receiver;
            hello.Plan = m.Plan;
            Send(hello);
        }
        FStep = TStep::Commitment;
        return true;
    case TStep::Commitment: {
        if (m.Type != TMessageType::Commitment)
            return false;
        FCommitment = m.Digest;
        FStep = TStep::Playing;
        TTogetherMessage at = Message(TMessageType::AtCard);
        at.Index = 0;
        Send(at);
        return true;
    }
    // Answer has already counted itself, so the record for card 4 arrives while Index is 5.
    case TStep::Playing: {
        // Only the record of the answer just sent, with its card exactly when the plan shows cards.
        const std::int32_t index = Index() - 1;
        if (m.Type != TMessageType::Recorded || !FAnswerSent || m.Index != index || m.Card.has_value() != FPlan->Feedback ||
            (m.Card && *m.Card >= Options()))
            return false;
        // Pushed even when empty, so that FTold[i] always belongs to FAnswers[i].
        FTold.push_back(m.Card);
        FAnswerSent = false;
        if (Index() == FPlan->Length) {
            FStep = TStep::Reveal;
        } else {
            TTogetherMessage at = Message(TMessageType::AtCard);
            at.Index = Index();
            Send(at);
        }
        return true;
    }
    case TStep::Reveal:
        return m.Type == TMessageType::Reveal && Revealed(m);
    }
    return false;
}

// Hits are counted only for a verified reveal; otherwise 0 is sent and Cards stays empty. The loop
// needs Ok to mean one card per answer. A failed check still returns true, because it is an ending
// of its own and not a message out of turn.
bool TReceiverSession::Revealed(const TTogetherMessage& m)
{
    const TRevealCheck check = CheckReveal(FCommitment, *FPlan, m.Cards, m.Salt, FTold);
    std::int32_t hits = 0;
    if (check == TRevealCheck::Ok) {
        FCards = m.Cards;
        for (std::size_t i = 0; i < FCards.size(); ++i)
            hits += FCards[i] == FAnswers[i];
    }
    TTogetherMessage end = Message(TMessageType::End);
    end.Hits = hits;
    end.Count = FPlan->Length;
    end.Verified = check == TRevealCheck::Ok;
    Send(end);
    End(check == TRevealCheck::Ok ? TTogetherEnd::Completed : TTogetherEnd::Unverified, hits, check);
    return true;
}

} // namespace velarin
