/*
 * Tracks how much one operation spends on recurrence and zone expansion, through a thread-local
 * pointer to the budget that newly opened scopes spend from. The outermost Scope sets that
 * pointer, and each Share swaps in its own budget while it lives. Every charge goes through
 * charge, which refuses a count that would pass its limit and marks the budget cut. cutAt keeps
 * the earliest moment from which an answer lacks instances. shareInRounds lends each pending piece
 * an equal part of what is left through a Share, whose spending is added back to this budget when
 * the Share ends.
 */
#include "ical/ExpansionBudget.h"

#include <algorithm>
#include <numeric>

#include "ical/detail/InstanceOrder.h"
#include "runtime/Logger.h"

namespace iCal {

namespace {

// The budget that scopes opened now spend from: the outermost scope's, or a share of it.
thread_local ExpansionBudget* openBudget = nullptr;

}  // namespace

ExpansionBudget::ExpansionBudget(std::size_t maxKept, std::size_t maxSteps)
    : maxKept_(maxKept), maxSteps_(maxSteps) {}

// A scope opened while another budget is open spends from that one, or from the Share in force;
// its own_ is then built but never charged.
ExpansionBudget::Scope::Scope(const char* operation, const ExpansionBudget& limits)
    : own_(limits.maxKept_, limits.maxSteps_),
      budget_(openBudget != nullptr ? openBudget : &own_),
      operation_(operation) {
    if (openBudget == nullptr) {
        openBudget = &own_;
    }
}

ExpansionBudget::Scope::~Scope() {
    // Only the outermost scope, whose budget is its own, clears the thread's pointer and logs the
    // warning; inner scopes leave both alone.
    if (budget_ != &own_) {
        return;
    }
    openBudget = nullptr;
    if (own_.isCut()) {
        Qmsy::Logger::warn(operation_,
                           own_.hasCutMoment() ? "recurrence budget spent: the answer was cut at " +
                                                     own_.getCutMoment().toText()
                                               : "recurrence budget spent: the answer was cut",
                           0);
    }
}

// The lent limits are capped at what the lender has left, and the open budget in force is saved so
// it comes back when the share ends.
ExpansionBudget::Share::Share(ExpansionBudget& lender, std::size_t kept, std::size_t steps)
    : own_(std::min(kept, lender.keptLeft()), std::min(steps, lender.stepsLeft())),
      lender_(lender),
      previous_(openBudget) {
    openBudget = &own_;
}

ExpansionBudget::Share::~Share() {
    openBudget = previous_;
    // The share's spending is added to the lender, but its cut flag is not passed on; since the
    // share's limits were capped, the sums stay within the lender's limits.
    lender_.kept_ += own_.kept_;
    lender_.steps_ += own_.steps_;
}

bool ExpansionBudget::charge(std::size_t& used, std::size_t limit, std::size_t n) {
    // Comparing with limit - used cannot wrap, since used never passes limit; e.g. limit 10, used
    // 8, n 3 is refused and used stays 8.
    if (n > limit - used) {
        cut_ = true;
        return false;
    }
    used += n;
    return true;
}

bool ExpansionBudget::keep(std::size_t n) {
    return charge(kept_, maxKept_, n);
}

std::size_t ExpansionBudget::keepUpTo(std::size_t n) {
    // taken always fits, so the charge succeeds; e.g. limit 10, 7 kept, n 5 takes 3, kept becomes
    // 10 and the budget is cut.
    const std::size_t taken = std::min(n, maxKept_ - kept_);
    charge(kept_, maxKept_, taken);
    cut_ = cut_ || taken < n;
    return taken;
}

bool ExpansionBudget::step(std::size_t n) {
    return charge(steps_, maxSteps_, n);
}

bool ExpansionBudget::build(std::size_t n) {
    // A batch larger than the whole kept limit is refused even when steps remain, since the built
    // date-times are held at once.
    if (n > maxKept_) {
        cut_ = true;
        return false;
    }
    return step(n);
}

void ExpansionBudget::cutAt(const CICalendarDateTime& moment) {
    cut_ = true;
    // An earlier moment replaces the stored one, so a later cut never moves the kept moment
    // forward.
    if (!hasCutMoment_ || detail::timeKey(moment) < detail::timeKey(cutMoment_)) {
        cutMoment_ = moment;
        hasCutMoment_ = true;
    }
}

void ExpansionBudget::takeCut(const ExpansionBudget& part) {
    if (part.hasCutMoment_) {
        cutAt(part.cutMoment_);
    }
    // A part that was cut without a moment still cuts this budget, only without a moment.
    cut_ = cut_ || part.cut_;
}

std::vector<std::size_t> ExpansionBudget::shareInRounds(std::size_t pieces,
                                                        const TurnFunction& turn) {
    std::vector<std::size_t> pending(pieces);
    std::iota(pending.begin(), pending.end(), std::size_t{0});
    for (int round = 0; round < SHARE_ROUNDS && !pending.empty(); ++round) {
        std::vector<std::size_t> cut;
        bool progress = false;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const std::size_t left = pending.size() - i;
            // Each piece gets what is left split among itself and the pieces after it; e.g. 100
            // left and 4 pending gives 25, and if the first spends only 10 the next gets 90 / 3 =
            // 30.
            Share share(*this, keptLeft() / left, stepsLeft() / left);
            const Turn outcome = turn(pending[i], round, share.budget());
            progress = progress || outcome != Turn::STUCK;
            // MOVED_ON and STUCK both stay pending for the next round; only STUCK fails to count
            // as progress.
            if (outcome != Turn::WHOLE) {
                cut.push_back(pending[i]);
            }
        }
        pending.swap(cut);
        if (!progress) {
            break;
        }
    }
    return pending;
}

}  // namespace iCal
