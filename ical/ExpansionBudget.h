// The work one reading or one query of a calendar may spend on recurrence rules and time-zone
// onsets, shared by every rule and zone the operation expands.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "runtime/CICalendarDateTime.h"

namespace iCal {

// Counts what an operation keeps (instances of rules, dates and periods of sets, instances it
// answers, time-zone onsets) and what it steps through (periods of rules, the candidate
// date-times built in them, overrides looked through). Once either count would pass its
// limit, every further expansion of the operation is cut: it keeps what it has and says so
// (CICalendarRecurrence::expand, the calendar's queries and readers). The limits hold per
// operation, whatever the number of rules and zones, so that a calendar of a megabyte is read
// and queried in bounded time and memory.
//
// An expansion that is cut notes the moment from which its answer lacks instances (cutAt):
// what it answers before that moment is whole. The budget keeps the earliest such moment.
class ExpansionBudget {
  public:
    // Instances and onsets one operation may keep; bounds its memory.
    static constexpr std::size_t MAX_KEPT = 250000;
    // Periods and candidates one operation may step through; bounds its time.
    static constexpr std::size_t MAX_STEPS = 4000000;
    // The rounds in which shareInRounds shares what is left of a budget.
    static constexpr int SHARE_ROUNDS = 3;

    // The budget of the operation in progress on this thread (below).
    class Scope;
    // A part of an open budget lent to one piece of an operation (below).
    class Share;

    // The limits above; other limits for tests.
    ExpansionBudget() = default;
    ExpansionBudget(std::size_t maxKept, std::size_t maxSteps);

    // Charges `n` kept items: false, with the budget cut, when they do not fit (the caller
    // then keeps none of them).
    bool keep(std::size_t n = 1);
    // Charges as many of `n` kept items as fit and answers how many; fewer than `n`
    // cut the budget.
    std::size_t keepUpTo(std::size_t n);
    // Charges `n` steps: false, with the budget cut, when they do not fit (the caller then
    // does not take them).
    bool step(std::size_t n = 1);
    // Charges `n` steps for date-times built at once, which are held together: false,
    // with the budget cut, also when they are more than the operation may keep.
    bool build(std::size_t n);
    // Notes that an answer of the operation lacks instances from `moment` on (and the
    // budget as cut); the earliest moment noted is kept.
    void cutAt(const CICalendarDateTime& moment);
    // Takes over the cut of `part` (a share of this budget), with its moment when it has one.
    void takeCut(const ExpansionBudget& part);
    // How a piece's turn in shareInRounds went.
    enum class Turn {
        // The piece is done.
        WHOLE,
        // The piece was cut after it got further than in its turns before.
        MOVED_ON,
        // The piece was cut no further than before.
        STUCK,
    };
    // The turn of piece `piece` (0 to the pieces less 1) in round `round` (from 0),
    // spending from `share`.
    using TurnFunction = std::function<Turn(std::size_t piece, int round, ExpansionBudget& share)>;
    // Shares what is left of this budget among the pieces of an operation (the events of a
    // query, say) in at most SHARE_ROUNDS rounds, so that a few costly pieces cannot starve
    // the rest. In each round every piece still pending takes its turn, in order, within a
    // Share of an equal part of what is left at its turn among the pending pieces whose turn
    // has not come, its own included. A piece whose turn answers WHOLE is done; after a round
    // in which no piece was done or moved on, the rounds stop. Answers the pieces still
    // pending, in order.
    // REQUIRES: this is the budget of a scope open on this thread.
    std::vector<std::size_t> shareInRounds(std::size_t pieces, const TurnFunction& turn);
    // Whether a charge was refused or a cut noted.
    bool isCut() const { return cut_; }
    // Whether a cut noted its moment, and the earliest one.
    bool hasCutMoment() const { return hasCutMoment_; }
    const CICalendarDateTime& getCutMoment() const { return cutMoment_; }
    // What is left to keep and to step through.
    std::size_t keptLeft() const { return maxKept_ - kept_; }
    std::size_t stepsLeft() const { return maxSteps_ - steps_; }
    // The kept items and the steps charged so far. For tests only.
    std::size_t getKept() const { return kept_; }
    std::size_t getSteps() const { return steps_; }

  private:
    // Adds `n` to `used` when that stays within `limit`; else cuts.
    bool charge(std::size_t& used, std::size_t limit, std::size_t n);

    std::size_t maxKept_ = MAX_KEPT;
    std::size_t maxSteps_ = MAX_STEPS;
    std::size_t kept_ = 0;
    std::size_t steps_ = 0;
    bool cut_ = false;
    bool hasCutMoment_ = false;
    CICalendarDateTime cutMoment_;
};

// The budget of the operation in progress on this thread: a scope opened while none is
// open starts a fresh budget, and scopes opened inside it (an expansion within a query,
// an offset asked while reading) spend from the same one (or from the share lent at the
// time). The outermost scope logs one warning when its budget was cut.
class ExpansionBudget::Scope {
  public:
    // `operation` names the operation in the warning; it must outlive the scope. A
    // scope that starts a budget starts it with the limits of `limits`.
    explicit Scope(const char* operation, const ExpansionBudget& limits = ExpansionBudget());
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    ExpansionBudget& budget() { return *budget_; }

  private:
    ExpansionBudget own_;
    ExpansionBudget* budget_;
    const char* operation_;
};

// Lends at most `kept` kept items and `steps` steps of the open budget `lender` to the
// scopes opened while the share lives (one component of a query, say): they spend from the
// share, which is cut on its own when it is spent, and what they spent is charged to the
// lender when the share ends. The lender is not cut by the share's cuts.
// REQUIRES: `lender` is the budget of a scope open on this thread; shares end in the
// reverse order of their start.
class ExpansionBudget::Share {
  public:
    Share(ExpansionBudget& lender, std::size_t kept, std::size_t steps);
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    ~Share();

    ExpansionBudget& budget() { return own_; }

  private:
    ExpansionBudget own_;
    ExpansionBudget& lender_;
    ExpansionBudget* previous_;
};

}  // namespace iCal
