/*
 * Sets up the surroundings of the launch wizard and takes them down again: links and alerts are
 * diverted into lists that the tests read, and waits are scaled down. The wizard itself is made
 * only when a test asks for it, after SetUp has put all this in place.
 */
#include "wizard-fixture.hpp"

#include "common/VTOWebPageOpener.h"
#include "frame-app.hpp"
#include "locale.hpp"

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDialogButtonBox>

namespace wizard_test {

void WizardTest::SetUp()
{
	ASSERT_TRUE(frame_test::freshAppWithTexts());
	translator = std::make_unique<OBSTranslator>();
	QCoreApplication::installTranslator(translator.get());
	VTOLaunchWizardView::setTimeScale(kScale);
	vto::setWebPageOpener([this](const QUrl &url) {
		opened << url;
		return true;
	});
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts << request;
		return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), false, -1};
	});
}

void WizardTest::TearDown()
{
	// The wizard goes first, while the translator and the handlers it may use are still there.
	// Both handlers hold this, so they must be cleared before the fixture ends.
	dropWizard();
	vto::setWebPageOpener({});
	vto::alerts::clearHandler();
	VTOLaunchWizardView::setTimeScale(1.0);
	// The translator is null when SetUp stopped at its first check.
	if (translator)
		QCoreApplication::removeTranslator(translator.get());
	translator.reset();
}

VTOLaunchWizardView *WizardTest::wizard()
{
	return VTOLaunchWizardView::instance();
}

void WizardTest::dropWizard()
{
	// With no wizard there this deletes null, which does nothing, so a test may drop the wizard
	// itself before TearDown does.
	delete VTOLaunchWizardView::existing();
	drain();
}

void WizardTest::drain()
{
	frame_test::drainQueuedCalls();
}

} // namespace wizard_test
