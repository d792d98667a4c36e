/*
 * Gives the account cases an environment of their own and a way to drive dialogs that block. Both
 * fixtures go through one common set-up, which points the configuration path at a fresh folder and
 * starts a journal, and one common tear-down, which takes back the alert handler, the user, the
 * picture and the path. The journal readers see what has been recorded since that set-up.
 * AlertRecorder replaces the alert handler for its lifetime, and runModal keeps calling a step
 * function while the dialog's event loop holds the caller.
 */
#include "account-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "main/VTOSettingGeneralView.h"

#include <host-api/host-api.h>
#include <host-api/user-thumbnail.h>

#include <harness/test-env.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <memory>

namespace account_test {

void signIn(const QJsonObject &record)
{
	VTOLoginUserInfo::instance()->setUserInfo(record);
}

std::string journalText()
{
	std::string text;
	for (const auto &record : vto::test::journalRecords())
		text += record.dump() + "\n";
	return text;
}

std::string stepModule(const std::string &controls)
{
	for (const auto &record : vto::test::journalRecords())
		if (record.contains("fields") && record["fields"].value("controls", "") == controls &&
		    record["fields"].value("action", "") == "Click")
			return record.value("module", "");
	return {};
}

int countMessages(const std::string &message)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == message;
	return count;
}

AlertRecorder::AlertRecorder(int answer) : seen(std::make_shared<QList<vto::alerts::AlertRequest>>())
{
	// The handler keeps its own reference to the list and does not use `this`, so a copy of it
	// that outlives the recorder still appends to a live list.
	vto::alerts::setHandler([list = seen, answer](const vto::alerts::AlertRequest &request) {
		list->append(request);
		return answer;
	});
}

AlertRecorder::~AlertRecorder()
{
	vto::alerts::clearHandler();
}

int runModal(QWidget *dialog, const std::function<int()> &run, const std::function<bool()> &step)
{
	auto *poll = new QTimer(dialog);
	auto finished = std::make_shared<bool>(false);
	// Each step runs from a posted call, not from the timer itself: a step
	// that opens a nested modal dialog would hold the timer back until that
	// dialog ended.
	QObject::connect(poll, &QTimer::timeout, dialog, [dialog, step, finished] {
		QMetaObject::invokeMethod(
			dialog,
			[step, finished] {
				// Several calls may be queued when the step returns true; the flag turns those
				// into no-ops. While a step sits in a nested dialog, later calls enter the same
				// function again, so a step has to update its state before it opens one.
				if (!*finished && step())
					*finished = true;
			},
			Qt::QueuedConnection);
	});
	poll->start(20);
	auto *bound = new QTimer(dialog);
	bound->setSingleShot(true);
	QObject::connect(bound, &QTimer::timeout, dialog, [dialog] {
		ADD_FAILURE() << "the dialog did not end";
		// A nested dialog has to end as well, since its exec() would keep the outer one from
		// returning.
		if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
			modal->done(-1);
		if (auto *own = qobject_cast<QDialog *>(dialog))
			own->done(-1);
	});
	bound->start(std::chrono::seconds(30));
	const int result = run();
	delete bound;
	delete poll;
	return result;
}

namespace {

QByteArray acc_config_root;

int acc_config_path(char *buffer, size_t size, const char *name)
{
	// Returns the length the full path needs, so a result of `size` or more means the path was
	// cut.
	return std::snprintf(buffer, size, "%s/%s", acc_config_root.constData(), name);
}

void account_common_set_up()
{
	settings_dialog_test::settingsApp();
	// The case's own configuration folder: the downloaded picture and the
	// policy's images live there.
	acc_config_root = vto::test::makeTempDir("account_config").toUtf8();
	vto_set_config_path(acc_config_path);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("account_logs")));
	vto::alerts::clearHandler();
}

void account_common_tear_down()
{
	vto::alerts::clearHandler();
	VTOLoginUserInfo::instance()->clear();
	// Removed while the configuration path still leads to this case's folder; the path is reset
	// after it.
	QFile::remove(vto_velto_user_thumbnail_path());
	vto_set_config_path(nullptr);
}

} // namespace

void AccountSectionTest::SetUp()
{
	account_common_set_up();
}

void AccountSectionTest::TearDown()
{
	account_common_tear_down();
}

void AccountDialogTest::SetUp()
{
	SettingsDialogTest::SetUp();
	// A fatal failure in the base set-up returns from that function only, so it is asked for here.
	if (HasFatalFailure())
		return;
	account_common_set_up();
}

void AccountDialogTest::TearDown()
{
	account_common_tear_down();
	SettingsDialogTest::TearDown();
}

std::unique_ptr<OBSBasicSettings> AccountDialogTest::makeAccountDialog(VTOSettingGeneralView **section)
{
	auto dialog = makeDialog();
	auto *view = new VTOSettingGeneralView(dialog->content());
	view->setObjectName(QStringLiteral("accountView"));
	if (section)
		*section = view;
	return dialog;
}

} // namespace account_test
