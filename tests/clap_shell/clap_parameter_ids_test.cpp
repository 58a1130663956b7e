// Parameter ids from symbols: a fixed hash (so ids stay across builds),
// never the invalid id, collisions moved deterministically in index order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clap_parameter_ids.h"

namespace {

TEST(ClapParameterIds, AreThe32BitFnv1aHashOfTheSymbol)
{
    // Published FNV-1a values: a change of the hash would move every id a
    // saved session refers to.
    EXPECT_EQ(clap_symbol_hash(""), 0x811c9dc5u);
    EXPECT_EQ(clap_symbol_hash("a"), 0xe40c292cu);
    EXPECT_EQ(clap_symbol_hash("foobar"), 0xbf9cf968u);
    const ClapParameterIds ids({"gate", "freq", "polyphony"});
    EXPECT_EQ(ids.id(0), clap_symbol_hash("gate"));
    EXPECT_EQ(ids.id(2), clap_symbol_hash("polyphony"));
}

TEST(ClapParameterIds, ACollisionTakesTheNextFreeIdForTheLaterParameter)
{
    // Symbols are unique in a plug-in; equal ones stand for colliding hashes.
    const ClapParameterIds ids({"x", "drive", "x", "x"});
    const clap_id x = clap_symbol_hash("x");
    EXPECT_EQ(ids.id(0), x);
    EXPECT_EQ(ids.id(2), x + 1);
    EXPECT_EQ(ids.id(3), x + 2);
    EXPECT_EQ(ids.index_of(x + 1), 2);
    const ClapParameterIds again({"x", "drive", "x", "x"});
    for (int p = 0; p < 4; ++p) EXPECT_EQ(again.id(p), ids.id(p));
}

TEST(ClapParameterIds, FindEachParameterByItsIdAndNoneByAnother)
{
    std::vector<std::string> symbols;
    for (int i = 0; i < 300; ++i) symbols.push_back("control_" + std::to_string(i));
    const ClapParameterIds ids(symbols);
    std::set<clap_id> seen;
    for (int p = 0; p < 300; ++p) {
        EXPECT_NE(ids.id(p), CLAP_INVALID_ID);
        EXPECT_TRUE(seen.insert(ids.id(p)).second);
        EXPECT_EQ(ids.index_of(ids.id(p)), p);
    }
    for (const clap_id unknown : {CLAP_INVALID_ID, clap_id{0}, clap_symbol_hash("control_300")})
        if (!seen.count(unknown)) {
            EXPECT_EQ(ids.index_of(unknown), -1);
        }
    EXPECT_EQ(ClapParameterIds({}).index_of(0), -1);
}

}  // namespace
