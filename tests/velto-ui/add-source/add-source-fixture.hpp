#pragma once
// A started engine with Debian's modules, plus source types of our own that
// stand for plug-ins this machine does not have.

#include <QStringList>

#include <gtest/gtest.h>

namespace addsource_test {

class EngineWithModules : public testing::Test {
protected:
	static void SetUpTestSuite();
	static void TearDownTestSuite();
	void SetUp() override;

	static bool started;
};

// "velto_timer_source" (the studio's timer, animated description),
// "velto_fancy_plugin" (a studio plug-in the table does not list),
// "acme_widget_source" (someone else's plug-in), "acme_wordy_source" (a
// name that needs two lines) and "acme_old_source" (deprecated). Once per
// engine.
void registerPluginTypes();

// Every input type libobs lists that is neither deprecated nor disabled.
QStringList usableInputTypes();

// Debian's types in the order of the table rows they stand in for, as far
// as this machine has them: window capture needs a window manager, which
// the test's X server may lack.
QStringList debianGeneralTypes();

} // namespace addsource_test
