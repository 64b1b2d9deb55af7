/*
 * Checks the alias store, parsed from INI-style text where a bracketed alias name is followed by
 * NAME=value lines, and the lookup of one parameter of one alias. StoreText mixes CRLF and LF
 * endings, a comment line, blank lines, near-miss parameter names, a repeated name and a value
 * longer than 100 characters, so one text serves every case. The last test points the
 * VADOVERU_BDE_CONFIG variable at a written file and then at a missing one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/AliasParameters.h"
#include "db/AliasStore.h"
#include "db/DatabaseError.h"
#include "support/TempDir.h"

using namespace vadoveru::bde;

namespace {

const std::string StoreText = "; aliases of this machine\r\n"
                              "[Check]\r\n"
                              "TYPE=MYSQL\r\n"
                              "SERVER NAME=a\r\n"
                              "SERVER NAMES=wrong\r\n"
                              "\r\n"
                              "server name=lower\r\n"
                              "SERVER NAME=b\r\n"
                              "[Loja]\n"
                              "TYPE=INTRBASE\n"
                              "SERVER NAME=" +
                              std::string(120, 'x') +
                              "\n"
                              "[Empty]\n"
                              "SERVER NAME=\n"
                              "[Filial]\n"
                              "TYPE=INTRBASE\n"
                              "SERVER NAME=srv:/dados/filial.fdb\n";

} // namespace

TEST(AliasStore, KeepsEveryLineInFileOrder) {
    // The comment line and the blank lines are dropped; every other line of a section is kept
    // verbatim, near misses and repeats included.
    const AliasStore store = AliasStore::Parse(StoreText);
    const Alias* check = store.Find("CHECK"); // alias names ignore letter case
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->name, "Check");
    EXPECT_EQ(check->params, (std::vector<std::string>{"TYPE=MYSQL", "SERVER NAME=a", "SERVER NAMES=wrong",
                                                       "server name=lower", "SERVER NAME=b"}));
    // Only aliases whose TYPE is INTRBASE, in file order; Empty has no TYPE line at all.
    EXPECT_EQ(store.NamesOfType("INTRBASE"), (std::vector<std::string>{"Loja", "Filial"}));
    EXPECT_EQ(store.Find("Nada"), nullptr);
    // Get raises for a missing alias where Find returns null.
    try {
        store.Get("Nada");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Unknown database alias: Nada");
    }
}

// The lookup gives empty text rather than raising for an empty alias or parameter name, a missing
// alias or an absent parameter.
TEST(AliasParameter, Table) {
    const AliasStore store = AliasStore::Parse(StoreText);
    struct Case {
        std::string alias, parameter, expected;
    } cases[] = {
        {"Check", "SERVER NAME", "b"},      // the last matching line wins; other names never match
        {"Check", "SERVER NAMES", "wrong"}, // a longer name is its own parameter
        {"Check", "SERVER", ""},            // a prefix of a name does not match
        {"Check", "server name", "lower"},  // names compare with their letter case
        {"Loja", "SERVER NAME", std::string(100, 'x')}, // cut to 100 characters
        {"Empty", "SERVER NAME", ""},
        {"Filial", "SERVER NAME", "srv:/dados/filial.fdb"},
        {"", "SERVER NAME", ""},
        {"Check", "", ""},
        {"Missing", "SERVER NAME", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AliasParameter(store, c.alias, c.parameter), c.expected) << c.alias << " / " << c.parameter;
}

TEST(AliasParameter, ReadsTheConfiguredStoreAndGivesEmptyOnAnyFailure) {
    vadoveru::test::TempDir dir;
    ::setenv("VADOVERU_BDE_CONFIG", dir.Write("bde.cfg", StoreText).c_str(), 1);
    // The store path is taken from VADOVERU_BDE_CONFIG at the time of the call.
    EXPECT_EQ(AliasParameter("Filial", "SERVER NAME"), "srv:/dados/filial.fdb");

    ::setenv("VADOVERU_BDE_CONFIG", dir.File("missing.cfg").c_str(), 1);
    // The two-argument lookup turns the load failure into empty text, while Load itself raises for
    // the same path.
    EXPECT_EQ(AliasParameter("Filial", "SERVER NAME"), "");
    EXPECT_THROW(AliasStore::Load(AliasStore::DefaultPath()), EDatabaseError);
    ::unsetenv("VADOVERU_BDE_CONFIG");
}
