#pragma once
// The two sides of a together-test, each a state machine over a byte pipe
// (a socket later, a pair of queues in the tests). The owner hands each
// side the partner's bytes as they arrive (Received) and the player's moves;
// the side writes its frames to its pipe.
//
// The conversation: the sender says hello with its plan and sends its
// commitment; the receiver accepts the plan and says at which card it is;
// the sender shows that card only then, and takes the answer to that card
// only; it records it and says so (with the card when the plan shows each
// card after its answer), and only then may the receiver go on. After the
// last answer the sender reveals all cards and the salt; the receiver checks
// them and sends its reckoning, and both end with the same hits and verdict.
// Anything out of turn or out of range ends the test broken off on both
// sides, as either player may.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/chance/chance.h"
#include "core/together/commitment.h"
#include "core/together/messages.h"

namespace velarin {

class TBytePipe {
public:
    virtual ~TBytePipe() = default;
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
};

enum class TTogetherEnd {
    None,         // not ended
    Completed,    // every card answered, the reveal verified
    Unverified,   // every card answered, but the reveal or the reckoning did not agree
    BrokenOff,    // ended before the reveal, by either side
};

struct TTogetherOutcome {
    TTogetherEnd End = TTogetherEnd::None;
    std::int32_t Hits = 0;       // the receiver's hits, as this side knows them
    std::int32_t Answered = 0;   // answers recorded
    // The test judged on its planned length (cards not answered are misses).
    TTestJudgement Judgement;
    // The receiver's check of the reveal (the sender learns only whether it
    // verified: Completed or Unverified).
    TRevealCheck Check = TRevealCheck::Ok;
    // A broken-off test: why, by whom, and the refused frame when that was why.
    TBreakReason Reason = TBreakReason::User;
    bool ByPartner = false;
    TFrameRefusal Refusal = TFrameRefusal::None;
};

class TTogetherSession {
public:
    explicit TTogetherSession(TBytePipe& pipe) : FPipe(pipe) {}
    virtual ~TTogetherSession() = default;
    TTogetherSession(const TTogetherSession&) = delete;
    TTogetherSession& operator=(const TTogetherSession&) = delete;

    // The partner's bytes, in any pieces.
    void Received(std::span<const std::uint8_t> bytes);
    // Ends the test broken off on both sides (once; nothing after an end).
    void BreakOff(TBreakReason reason);
    // A pause for a lost connection, and its end; the partner is told.
    void Pause();
    void Resume();
    bool PartnerPaused() const { return FPartnerPaused; }

    // Empty until the sender's hello has reached the receiver.
    const std::optional<TTestPlan>& Plan() const { return FPlan; }
    // The answers so far, and so the card being played (0-based); on the
    // receiver's side an answer counts from when it is given, on the
    // sender's from when it is recorded.
    std::int32_t Index() const { return static_cast<std::int32_t>(FAnswers.size()); }
    const std::vector<std::int32_t>& Answers() const { return FAnswers; }
    bool Ended() const { return FOutcome.End != TTogetherEnd::None; }
    const TTogetherOutcome& Outcome() const { return FOutcome; }

protected:
    // False for a message out of turn or out of range: the test breaks off.
    virtual bool Handle(const TTogetherMessage& message) = 0;
    void Send(const TTogetherMessage& message);
    void End(TTogetherEnd end, std::int32_t hits, TRevealCheck check = TRevealCheck::Ok);
    // The hits this side can vouch for so far, kept when the test breaks off.
    virtual std::int32_t KnownHits() const = 0;
    std::int32_t Options() const { return KindInfo(FPlan->Kind).Options; }

    std::optional<TTestPlan> FPlan;
    std::vector<std::int32_t> FAnswers;

private:
    void EndBrokenOff(TBreakReason reason, bool byPartner, TFrameRefusal refusal);

    TBytePipe& FPipe;
    TFrameWriter FWriter;
    TFrameReader FReader;
    TTogetherOutcome FOutcome;
    bool FPartnerPaused = false;
};

class TSenderSession final : public TTogetherSession {
public:
    // The deck is drawn before (DrawDeck), so every card exists before the
    // first. Throws std::invalid_argument for a deck that is not its plan's.
    TSenderSession(TBytePipe& pipe, TDeck deck);
    // Says hello and sends the commitment.
    void Start();
    // The card to show: only while the receiver is at it and has not answered.
    std::optional<std::int32_t> ShownCard() const;
    // The hits recorded so far.
    std::int32_t Hits() const { return FHits; }

private:
    bool Handle(const TTogetherMessage& message) override;
    std::int32_t KnownHits() const override { return FHits; }

    TDeck FDeck;
    enum class TStep { Start, Hello, Playing, Reckoning } FStep = TStep::Start;
    bool FReceiverAtCard = false;
    std::int32_t FHits = 0;
};

class TReceiverSession final : public TTogetherSession {
public:
    using TTogetherSession::TTogetherSession;
    // The answer to the current card; false (nothing sent) unless the
    // receiver is at a card whose answer is not yet on its way, or when
    // `chosen` is not one of the exercise's options.
    bool Answer(std::int32_t chosen);
    // Whether an answer may be given now.
    bool AwaitingAnswer() const { return FStep == TStep::Playing && !FAnswerSent; }
    // The cards told after their answers (empty where none was).
    const std::vector<std::optional<std::int32_t>>& Told() const { return FTold; }
    // The revealed cards, once they verified.
    const std::vector<std::uint8_t>& Cards() const { return FCards; }

private:
    bool Handle(const TTogetherMessage& message) override;
    // The hits on the cards told after their answers (none without feedback).
    std::int32_t KnownHits() const override;
    bool Revealed(const TTogetherMessage& message);

    enum class TStep { Hello, Commitment, Playing, Reveal } FStep = TStep::Hello;
    TDigest FCommitment{};
    bool FAnswerSent = false;
    std::vector<std::optional<std::int32_t>> FTold;
    std::vector<std::uint8_t> FCards;
};

} // namespace velarin
