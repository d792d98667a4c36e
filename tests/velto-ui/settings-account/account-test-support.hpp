#pragma once
// What the account cases share: the signed-in user they set, the journal
// they read, and the settings dialog they open with an account section in it.

#include "settings-dialog-fixture.hpp"

#include <host-api/alert-sink.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class VTOSettingGeneralView;

namespace account_test {

// The user record as the login stores it (memory only).
void signIn(const QJsonObject &record);
// The whole journal of this case as text.
std::string journalText();
// The module of the first click step on exactly these controls; empty when
// none was recorded.
std::string stepModule(const std::string &controls);
int countMessages(const std::string &message);

// The alerts the sink was asked, answered with `answer` (Yes, No, Ok...).
class AlertRecorder {
public:
	explicit AlertRecorder(int answer);
	~AlertRecorder();
	AlertRecorder(const AlertRecorder &) = delete;
	AlertRecorder &operator=(const AlertRecorder &) = delete;

	QList<vto::alerts::AlertRequest> alerts() const { return *seen; }
	int count() const { return int(seen->size()); }

private:
	std::shared_ptr<QList<vto::alerts::AlertRequest>> seen;
};

// Runs a modal dialog's exec() (by `run`) while `step` is called each 20 ms
// until it returns true; the dialog is ended with -1 and the case fails
// after 30 s.
int runModal(QWidget *dialog, const std::function<int()> &run, const std::function<bool()> &step);

// No engine: the section on its own, with the program's application object.
class AccountSectionTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
};

// The settings dialog over a main window, with an account section made for
// the case.
class AccountDialogTest : public settings_dialog_test::SettingsDialogTest {
protected:
	void SetUp() override;
	void TearDown() override;
	// The dialog and the section in its content.
	std::unique_ptr<OBSBasicSettings> makeAccountDialog(VTOSettingGeneralView **section);
};

} // namespace account_test
