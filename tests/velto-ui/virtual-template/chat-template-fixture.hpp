#pragma once
// A fresh home with a language of the case's choosing, the alerts answered
// and recorded, and the name dialog answered from a list.

#include "common/VTONameDialog.h"
#include "install-tree.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace chat_template_test {

inline int config_in_home(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// Answers every name dialog that opens, in order: a text is typed and
// confirmed, nullopt cancels. Records the text each dialog opened with.
class NameAnswers {
public:
	explicit NameAnswers(std::vector<std::optional<QString>> answers) : pending(std::move(answers))
	{
		timer.setInterval(2);
		QObject::connect(&timer, &QTimer::timeout, [this] { answerOpenDialog(); });
		timer.start();
	}
	std::vector<QString> proposals;
	size_t unanswered() const { return pending.size(); }

private:
	void answerOpenDialog()
	{
		auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
		if (!dialog || dialog == answered)
			return;
		answered = dialog;
		proposals.push_back(dialog->userText->text());
		if (pending.empty()) {
			ADD_FAILURE() << "a name dialog more than expected";
			dialog->reject();
			return;
		}
		const std::optional<QString> next = pending.front();
		pending.erase(pending.begin());
		if (!next) {
			dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
			return;
		}
		dialog->userText->setText(*next);
		dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
	}

	std::vector<std::optional<QString>> pending;
	QTimer timer;
	QPointer<VTONameDialog> answered;
};

class ChatTemplateTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto_set_config_path(config_in_home);
		vto_set_config_path_builder(config_in_home);
		setLanguage("en-US");
		// The texts the user reads are the shipped ones.
		tree.writeLocale("en-US.ini",
				 vto::test::readFile(vto::test::sourcePath("data/velto-studio/locale/en-US.ini")));
		ASSERT_TRUE(obsui_test::obsApp().InitLocale());
		vto::alerts::setHandler(vto::alerts::Handler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return request.defaultButton ? request.defaultButton : int(QDialogButtonBox::Ok);
		}));
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}
	static void setLanguage(const char *tag)
	{
		QDir().mkpath(vto::test::tempHome() + "/.config/VeltoCast");
		ASSERT_TRUE(vto_velto_set_locale(tag));
		ASSERT_EQ(vto_velto_get_locale(), tag);
	}
	std::vector<vto::alerts::AlertRequest> alerts;
	obsui_test::InstallTree tree;
};

// A front-end table whose chat helper is the case's store.
class HelperTable : public vto_frontend_callbacks {
public:
	explicit HelperTable(ITextMotionTemplateHelper *helper_) : helper(helper_)
	{
		vto_frontend_set_callbacks_internal(this);
	}
	~HelperTable() override { vto_frontend_set_callbacks_internal(nullptr); }
	ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override { return helper; }

private:
	ITextMotionTemplateHelper *helper;
};

} // namespace chat_template_test
