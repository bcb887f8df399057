// Panels carry their enabled state over to their children, remembering each child's own state.
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

// a is enabled and b is disabled before the panel is disabled. Enabling the panel gives each of
// them its own earlier state back.
TEST(PanelEnabled, DisableRemembersChildStatesAndEnableRestoresThem) {
    TPanel panel(nullptr, "Panel");
    auto* a = new TCheckBox(&panel, "A");
    auto* b = new TCheckBox(&panel, "B");
    b->setEnabled(false);

    panel.SetEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    // Disabling twice must not overwrite the remembered states with "all disabled".
    panel.SetEnabled(false);
    panel.SetEnabled(true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());

    panel.SetEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    // Enabling twice must also leave b disabled; the second call must not turn every child on.
    panel.SetEnabled(true);
    panel.SetEnabled(true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}

// InitEnabled(false) marks the panel disabled without recording a's state as one to restore. The
// first SetEnabled(true) therefore enables a.
TEST(PanelEnabled, ChildrenCreatedDisabledInADisabledPanelBecomeUsableOnFirstEnable) {
    TPanel panel(nullptr, "Panel");
    auto* a = new TCheckBox(&panel, "A");
    a->setEnabled(false);
    panel.InitEnabled(false);
    EXPECT_FALSE(panel.Enabled());
    panel.SetEnabled(true);
    EXPECT_TRUE(a->isEnabled());
}

// Disabling the outer panel disables the inner panel as a child, and enabling restores it. The
// inner panel's own record still keeps c disabled.
TEST(PanelEnabled, NestedPanelKeepsItsOwnMemory) {
    TPanel outer(nullptr, "Outer");
    auto* inner = new TPanel(&outer, "Inner");
    auto* c = new TCheckBox(inner, "C");
    c->setEnabled(false);
    outer.SetEnabled(false);
    EXPECT_FALSE(inner->Enabled());
    outer.SetEnabled(true);
    EXPECT_TRUE(inner->Enabled());
    EXPECT_FALSE(c->isEnabled());
}
