#include "quick_actions.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::clickNamed;
using test::findShownItem;
using test::waitFor;

// A new device with an empty profile, in a wide window: beside connecting a
// mailbox, the first screen leads to restoring the vault from the recovery
// phrase.
TEST(FirstRunRestore, AnEmptyProfileInAWideWindowReachesRestoreFromTheRecoveryPhrase)
{
    test::ShellFixture fixture;
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(1300, 800);
    ASSERT_TRUE(waitFor([&] { return findShownItem(window, QStringLiteral("connectRestore")) != nullptr; }));
    EXPECT_NE(findShownItem(window, QStringLiteral("connectImap")), nullptr);

    clickNamed(window, QStringLiteral("connectRestore"));

    // The settings page with the vault's restore, which asks for the
    // platform sign-in before the phrase.
    EXPECT_TRUE(waitFor([&] { return findShownItem(window, QStringLiteral("vaultRestore")) != nullptr; }));
}

}  // namespace
}  // namespace fenro
