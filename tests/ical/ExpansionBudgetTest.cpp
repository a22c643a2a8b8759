// The budget of an operation shared among its pieces in rounds.
#include "ical/ExpansionBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using iCal::ExpansionBudget;
using Turn = ExpansionBudget::Turn;

// What a piece does at each of its turns: keeps `kept` items (as many as its share has when
// SIZE_MAX) and answers `turn`.
struct Piece {
    std::size_t kept;
    Turn turn;
};

TEST(ExpansionBudgetTest, SharesInRoundsGiveEachPendingPieceAnEqualPartOfWhatIsLeft) {
    const struct {
        const char* what;
        std::vector<Piece> pieces;
        // Each turn as "piece.round:kept/steps", what its share held.
        const char* turns;
        std::vector<std::size_t> pending;
        std::size_t kept;
    } cases[] = {
        {"what a piece leaves goes to those after it; a round without progress is the last",
         {{10, Turn::WHOLE}, {20, Turn::WHOLE}, {SIZE_MAX, Turn::STUCK}},
         "0.0:30/300 1.0:40/450 2.0:60/900 2.1:0/900",
         {2},
         90},
        {"a piece that moves on each time has its turns in three rounds",
         {{10, Turn::MOVED_ON}, {10, Turn::WHOLE}},
         "0.0:45/450 1.0:80/900 0.1:70/900 0.2:60/900",
         {0},
         40},
    };
    for (const auto& c : cases) {
        ExpansionBudget::Scope scope("test", ExpansionBudget(90, 900));
        std::string turns;
        const std::vector<std::size_t> pending = scope.budget().shareInRounds(
            c.pieces.size(), [&c, &turns](std::size_t piece, int round, ExpansionBudget& share) {
                turns += (turns.empty() ? "" : " ") + std::to_string(piece) + "." +
                         std::to_string(round) + ":" + std::to_string(share.keptLeft()) + "/" +
                         std::to_string(share.stepsLeft());
                share.keepUpTo(c.pieces[piece].kept);
                return c.pieces[piece].turn;
            });
        EXPECT_EQ(c.turns, turns) << c.what;
        EXPECT_EQ(c.pending, pending) << c.what;
        EXPECT_EQ(c.kept, scope.budget().getKept()) << c.what;
    }
}

}  // namespace
