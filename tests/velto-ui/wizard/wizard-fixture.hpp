#pragma once
// The launch wizard in the frame tests' application object with the shipped
// English texts, its waits shortened, links caught by a test opener and the
// alerts answered and kept.

#include "widzardView/VTOLaunchWizardView.h"

#include <gtest/gtest.h>

#include <host-api/alert-sink.h>

#include <QList>
#include <QPointer>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace wizard_test {

class WizardTest : public testing::Test {
protected:
	// One hundredth: the first show waits 10 ms, the crash row 600 ms.
	static constexpr double kScale = 0.01;

	void SetUp() override;
	void TearDown() override;

	// The one wizard, made now.
	VTOLaunchWizardView *wizard();
	// Deletes the wizard, as the end of the main window does.
	void dropWizard();
	static void drain();

	QList<QUrl> opened;
	QList<vto::alerts::AlertRequest> alerts;

private:
	std::unique_ptr<QTranslator> translator;
};

} // namespace wizard_test
