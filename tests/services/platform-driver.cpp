/*
 * Drives the live platform code in place of a user: it presses buttons in live-information
 * dialogs, seeds a YouTube channel and starts or ends a live. An event filter on the application
 * notices each such dialog as it is shown and queues an answer, which runs in the dialog's own
 * event loop and retries until the chosen button can be pressed. Live status changes are recorded
 * as they are emitted, and goLive() uses that record to tell an abandoned start from one not yet
 * begun. The application must exist before a driver is made, and answerDialogs() should be called
 * before the action that opens a dialog.
 */
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>

using namespace std::chrono_literals;
using namespace channel_data;

namespace vto::services {

namespace {

// Gives the object name by which the button is found in the dialog. Any other choice gives null,
// and answer() then runs the hook but presses nothing.
const char *buttonName(PlatformTestDriver::Press press)
{
	switch (press) {
	case PlatformTestDriver::Press::Ok:
		return "okButton";
	case PlatformTestDriver::Press::Rehearsal:
		return "rehearsalButton";
	case PlatformTestDriver::Press::Cancel:
		return "cancelButton";
	default:
		return nullptr;
	}
}

// A dialog's button may wait for its loading to end: pressed once it can be.
constexpr int k_press_tries = 250;
// 250 retries at 20 ms give a dialog about 5 seconds before the failure is reported.
constexpr int k_press_interval_ms = 20;

} // namespace

// A QObject so that it can be an event filter and the receiver of the status connection.
struct PlatformTestDriver::Impl : QObject {
	Press press = Press::Ok;
	DialogHook hook;
	int shown = 0;
	// Becomes null by itself when the dialog is destroyed, so lastDialog() can return null even
	// after dialogs were shown.
	QPointer<VTOLiveInfoBase> last;
	std::vector<QString> pressed;
	std::vector<int> statuses;
	QMetaObject::Connection statusConnection;

	// Sees the events of every object in the application's main thread, so it sorts out by event
	// type first. It returns false throughout, because true would swallow the event.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() != QEvent::Show)
			return false;
		auto *dialog = qobject_cast<VTOLiveInfoBase *>(watched);
		if (!dialog || !dialog->isWindow())
			return false;
		// Counts showings, not dialogs: one that is hidden and shown again counts twice and is
		// answered twice.
		++shown;
		last = dialog;
		// After show: the dialog's own loop runs the answer.
		QTimer::singleShot(0, dialog, [this, dialog] { answer(dialog); });
		return false;
	}

	void answer(VTOLiveInfoBase *dialog)
	{
		// The hook may close or destroy the dialog. The guard lets the code after it notice, where
		// the plain pointer would dangle.
		QPointer<VTOLiveInfoBase> guard(dialog);
		if (hook)
			hook(dialog);
		const char *name = buttonName(press);
		if (!guard || !guard->isVisible() || !name)
			return;
		tryPress(guard, QString::fromLatin1(name), k_press_tries);
	}

	// Acts only when both choices exist and neither is checked, so an answer the form or a hook
	// already gave is kept.
	static void answerKidsQuestion(VTOLiveInfoBase *dialog)
	{
		auto *forKids = dialog->findChild<QAbstractButton *>(QStringLiteral("kidsRadioButton"));
		auto *notForKids = dialog->findChild<QAbstractButton *>(QStringLiteral("notKidsRadioButton"));
		if (forKids && notForKids && !forKids->isChecked() && !notForKids->isChecked())
			notForKids->click();
	}

	// Each call makes one attempt and, if the button is not ready, queues the next with one try
	// fewer, leaving the event loop free for the loading to finish. A dialog that has gone or been
	// hidden ends the chain without a failure.
	void tryPress(QPointer<VTOLiveInfoBase> dialog, const QString &name, int triesLeft)
	{
		if (!dialog || !dialog->isVisible())
			return;
		// As a user would: once the loading overlay is gone, and with the
		// made-for-kids question answered (no) when the form leaves it open.
		if (!dialog->isLoading() && name != QLatin1String("cancelButton"))
			answerKidsQuestion(dialog);
		auto *button = dialog->findChild<QAbstractButton *>(name);
		if (button && button->isEnabled() && button->isVisible() && !dialog->isLoading()) {
			// Recorded before the click, because the click may run further dialogs or close this
			// one before it returns.
			pressed.push_back(name);
			button->click();
			return;
		}
		if (triesLeft > 0)
			QTimer::singleShot(k_press_interval_ms, dialog,
					   [this, dialog, name, triesLeft] { tryPress(dialog, name, triesLeft - 1); });
		else
			ADD_FAILURE() << "the dialog's " << name.toStdString() << " never became pressable";
	}
};

PlatformTestDriver::PlatformTestDriver() : d(std::make_unique<Impl>())
{
	qApp->installEventFilter(d.get());
	// The direct connection records each status inside the emit itself, so statuses that pass
	// quickly are kept in order even if the event loop does not run between them.
	d->statusConnection = QObject::connect(
		VTOPlatformApi::instance(), &VTOPlatformApi::liveStatusChanged, d.get(),
		[impl = d.get()](int status) { impl->statuses.push_back(status); }, Qt::DirectConnection);
}

// Both ties are cut while Impl is still whole; it is destroyed only after this body.
PlatformTestDriver::~PlatformTestDriver()
{
	QObject::disconnect(d->statusConnection);
	qApp->removeEventFilter(d.get());
}

// Returns false if the record does not show up in the store within 5 seconds, or if no platform
// exists for the uuid after activation.
bool PlatformTestDriver::seedYoutubeChannel(const QString &uuid, const YoutubeChannel &channel, const QString &nickName,
					    int expiresIn)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QVariantMap record{{g_channelUUID, uuid},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
				 {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
				 {g_channelStatus, Valid},
				 {g_channelUserStatus, Enabled},
				 {g_displayOrder, 0},
				 {g_channelDualOutput, NoSet},
				 {g_subChannelId, channel.id},
				 {g_nickName, nickName},
				 {g_channelToken, channel.accessToken},
				 {g_refreshToken, channel.refreshToken},
				 {g_createTime, QDateTime::currentDateTime()},
				 {g_expires_in, expiresIn}};
	store->addChannelInfo(record, false);
	// The record may not be there as soon as addChannelInfo() returns, and both the output reset
	// and the activation below need it.
	if (!vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s))
		return false;
	// The store gives a new channel an output of its own choosing.
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	VTOPlatformApi::instance()->onActive(uuid);
	return VTOPlatformApi::instance()->getExistedPlatformById(uuid) != nullptr;
}

// The choice is read when a dialog is answered, so it also reaches one already shown whose answer
// is still queued. A press already being retried keeps its button.
void PlatformTestDriver::answerDialogs(Press press, DialogHook hook)
{
	d->press = press;
	d->hook = std::move(hook);
}

int PlatformTestDriver::dialogsShown() const
{
	return d->shown;
}

VTOLiveInfoBase *PlatformTestDriver::lastDialog() const
{
	return d->last.data();
}

std::vector<QString> PlatformTestDriver::pressed() const
{
	return d->pressed;
}

bool PlatformTestDriver::goLive(std::chrono::milliseconds bound)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// The status is normally Normal before the start too. Only an entry beyond this count makes
	// Normal mean "came back": with 3 recorded earlier, a 4th is needed.
	const size_t from = d->statuses.size();
	emit VTOChannelDataAPI::instance()->sigTrySetBroadcastState(LiveGo);
	vto::test::waitUntil(
		[&] {
			if (api->getLiveStatus() == VTOPlatformApi::Living)
				return true;
			// Went somewhere and came back: the live was given up.
			return d->statuses.size() > from && api->getLiveStatus() == VTOPlatformApi::Normal;
		},
		bound);
	// Read again after the wait, so a start given up and a timeout both return false.
	return api->getLiveStatus() == VTOPlatformApi::Living;
}

bool PlatformTestDriver::endLive(std::chrono::milliseconds bound)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// A live already ending is left to end, as the user's button leaves it: a
	// stop asked for then reaches the studio once the live has ended, and
	// starts a finish with nothing left to stop.
	const int status = api->getLiveStatus();
	const int state = store->currentBroadcastState();
	// The range tests rely on the order of the two enumerations: everything from the first ending
	// value to LiveEnded counts as already ending.
	const bool ending = (status >= VTOPlatformApi::PrepareFinish && status <= VTOPlatformApi::LiveEnded) ||
			    (state >= LiveStopGo && state <= LiveEnded);
	if (!ending)
		emit store->sigTrySetBroadcastState(LiveStopGo);
	// The platform's status and the store's broadcast state are kept apart, so the end is complete
	// only when both are back at rest.
	const bool ended = vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Normal &&
			       store->currentBroadcastState() == LiveReady;
		},
		bound);
	// Where the end stopped, for a failure seen only on busy machines.
	if (!ended) {
		std::string entered;
		for (int status : d->statuses)
			entered += std::to_string(status) + " ";
		ADD_FAILURE() << "the live did not end: live status " << int(api->getLiveStatus())
			      << ", broadcast state " << int(store->currentBroadcastState()) << ", living "
			      << store->isLiving() << ", statuses entered " << entered;
	}
	return ended;
}

// Hands over the record and leaves it empty, so the next call returns only statuses entered since
// this one.
std::vector<int> PlatformTestDriver::takeStatuses()
{
	std::vector<int> out;
	out.swap(d->statuses);
	return out;
}

} // namespace vto::services
