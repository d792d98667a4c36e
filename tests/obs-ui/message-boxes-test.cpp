#include "message-boxes.hpp"

#include <host-api/alert-sink.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <string>

namespace {

// Translates a few QObject texts, like an installed catalogue would.
class KoreanButtons : public QTranslator {
public:
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		if (qstrcmp(context, "QObject") != 0)
			return {};
		if (qstrcmp(sourceText, "OK") == 0)
			return QStringLiteral("확인");
		if (qstrcmp(sourceText, "Cancel") == 0)
			return QStringLiteral("취소");
		return {};
	}
	bool isEmpty() const override { return false; }
};

class MessageBoxes : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			requests.push_back(request);
			return answer;
		});
	}
	void TearDown() override { vto::alerts::clearHandler(); }

	const vto::alerts::AlertRequest &last() const { return requests.back(); }

	std::vector<vto::alerts::AlertRequest> requests;
	int answer = int(QDialogButtonBox::Ok);
};

using Labels = QMap<int, QString>;

TEST_F(MessageBoxes, SingleButtonAlertsOfferOneTranslatedOk)
{
	KoreanButtons korean;
	ASSERT_TRUE(qApp->installTranslator(&korean));

	struct Case {
		const char *kind;
		std::function<void()> show;
	};
	const Case cases[] = {
		{"critical", [] { message_box_critical(nullptr, QStringLiteral("T"), QStringLiteral("M")); }},
		{"information", [] { message_box_information(nullptr, QStringLiteral("T"), QStringLiteral("M")); }},
		{"warning", [] { message_box_warning(nullptr, QStringLiteral("T"), QStringLiteral("M")); }},
		{"critical", [] { alert_critical(nullptr, QStringLiteral("T"), QStringLiteral("M")); }},
		{"information", [] { alert_information(nullptr, QStringLiteral("T"), QStringLiteral("M")); }},
		{"warning", [] { alert_warning(nullptr, QStringLiteral("T"), QStringLiteral("M"), true); }},
	};
	for (const Case &c : cases) {
		requests.clear();
		c.show();
		ASSERT_EQ(requests.size(), 1u) << c.kind;
		EXPECT_EQ(last().kind, QString::fromLatin1(c.kind));
		EXPECT_EQ(last().title, QStringLiteral("T"));
		EXPECT_EQ(last().message, QStringLiteral("M"));
		EXPECT_EQ(last().buttons, int(QDialogButtonBox::Ok));
		EXPECT_EQ(last().defaultButton, int(QDialogButtonBox::Ok));
		EXPECT_EQ(last().buttonLabels, (Labels{{int(QDialogButtonBox::Ok), QStringLiteral("확인")}}));
		EXPECT_FALSE(last().timeoutMs.has_value());
		EXPECT_TRUE(last().properties.isEmpty());
	}
	qApp->removeTranslator(&korean);

	requests.clear();
	alert_information(nullptr, QStringLiteral("T"), QStringLiteral("M"));
	EXPECT_EQ(last().buttonLabels, (Labels{{int(QDialogButtonBox::Ok), QStringLiteral("OK")}}));
}

TEST_F(MessageBoxes, QuestionOffersOnlyTheMappedButtonsOfItsSet)
{
	struct Case {
		QDialogButtonBox::StandardButtons buttons;
		Labels labels;
	};
	const Case cases[] = {
		{QDialogButtonBox::Yes | QDialogButtonBox::No,
		 {{int(QDialogButtonBox::Yes), QStringLiteral("Yes")},
		  {int(QDialogButtonBox::No), QStringLiteral("No")}}},
		{QDialogButtonBox::Yes | QDialogButtonBox::YesToAll | QDialogButtonBox::Help,
		 {{int(QDialogButtonBox::Yes), QStringLiteral("Yes")}}},
		{QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel,
		 {{int(QDialogButtonBox::Save), QStringLiteral("Save")},
		  {int(QDialogButtonBox::Discard), QStringLiteral("Discard")},
		  {int(QDialogButtonBox::Cancel), QStringLiteral("Cancel")}}},
		{QDialogButtonBox::Open | QDialogButtonBox::Close | QDialogButtonBox::Apply | QDialogButtonBox::Reset |
			 QDialogButtonBox::Abort | QDialogButtonBox::Retry | QDialogButtonBox::Ignore |
			 QDialogButtonBox::Ok,
		 {{int(QDialogButtonBox::Open), QStringLiteral("Open")},
		  {int(QDialogButtonBox::Close), QStringLiteral("Close")},
		  {int(QDialogButtonBox::Apply), QStringLiteral("Apply")},
		  {int(QDialogButtonBox::Reset), QStringLiteral("Reset")},
		  {int(QDialogButtonBox::Abort), QStringLiteral("Abort")},
		  {int(QDialogButtonBox::Retry), QStringLiteral("Retry")},
		  {int(QDialogButtonBox::Ignore), QStringLiteral("Ignore")},
		  {int(QDialogButtonBox::Ok), QStringLiteral("OK")}}},
		{QDialogButtonBox::SaveAll | QDialogButtonBox::NoToAll | QDialogButtonBox::RestoreDefaults, {}},
	};
	for (const Case &c : cases) {
		requests.clear();
		answer = int(QDialogButtonBox::Retry);
		EXPECT_EQ(alert_question_with_buttons(nullptr, QStringLiteral("Q"), QStringLiteral("Sure?"), c.buttons,
						      QDialogButtonBox::NoButton),
			  QDialogButtonBox::Retry);
		ASSERT_EQ(requests.size(), 1u);
		EXPECT_EQ(last().kind, QStringLiteral("question"));
		EXPECT_EQ(last().buttonLabels, c.labels) << int(c.buttons.toInt());
		EXPECT_EQ(last().defaultButton, int(QDialogButtonBox::NoButton));
	}
}

TEST_F(MessageBoxes, MessageBoxQuestionConvertsBothWays)
{
	answer = int(QDialogButtonBox::No);
	EXPECT_EQ(message_box_question(nullptr, QStringLiteral("Quit"), QStringLiteral("Really?")), QMessageBox::No);
	EXPECT_EQ(last().buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
	EXPECT_EQ(last().defaultButton, int(QDialogButtonBox::NoButton));

	answer = int(QDialogButtonBox::Discard);
	EXPECT_EQ(message_box_question(nullptr, QStringLiteral("Properties"), QStringLiteral("Keep changes?"),
				       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
				       QMessageBox::Save),
		  QMessageBox::Discard);
	EXPECT_EQ(last().buttons, int(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel));
	EXPECT_EQ(last().defaultButton, int(QDialogButtonBox::Save));
}

TEST_F(MessageBoxes, TwoPartQuestionKeepsTheCallersButtons)
{
	answer = int(QDialogButtonBox::Ok);
	EXPECT_EQ(alert_question(nullptr, QStringLiteral("Remove"), QStringLiteral("Remove this source?"),
				 QStringLiteral("Camera"), QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
				 QDialogButtonBox::NoButton),
		  QDialogButtonBox::Ok);
	EXPECT_EQ(last().title, QStringLiteral("Remove"));
	EXPECT_TRUE(last().message.contains(QStringLiteral("Remove this source?")));
	EXPECT_TRUE(last().message.contains(QStringLiteral("Camera")));
	EXPECT_EQ(last().buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

TEST_F(MessageBoxes, FormattedErrorIsTitledErrorAndCutAt8191Bytes)
{
	alert_error_formatted(nullptr, "Failed to open %s (%d)", "basic.ini", 13);
	EXPECT_EQ(last().kind, QStringLiteral("critical"));
	EXPECT_EQ(last().title, QStringLiteral("Error"));
	EXPECT_EQ(last().message, QStringLiteral("Failed to open basic.ini (13)"));

	const std::string longText(9000, 'x');
	alert_error_formatted(nullptr, "%s", longText.c_str());
	EXPECT_EQ(last().message, QString(8191, QLatin1Char('x')));

	alert_error_formatted(nullptr, "%s", "Käse");
	EXPECT_EQ(last().message, QStringLiteral("Käse"));
}

TEST_F(MessageBoxes, RichTextFlagChoosesTheShownTextFormat)
{
	vto::alerts::clearHandler();
	for (const bool rich : {true, false}) {
		Qt::TextFormat seen = Qt::PlainText;
		QString okLabel;
		QTimer presser;
		presser.setInterval(20);
		QObject::connect(&presser, &QTimer::timeout, [&] {
			auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
			if (!box)
				return;
			presser.stop();
			seen = box->textFormat();
			okLabel = box->button(QMessageBox::Ok)->text();
			box->button(QMessageBox::Ok)->click();
		});
		presser.start();

		message_box_warning(nullptr, QStringLiteral("Notice"), QStringLiteral("<b>bold</b>"), rich);

		EXPECT_EQ(seen, rich ? Qt::RichText : QMessageBox().textFormat()) << rich;
		EXPECT_EQ(okLabel, QStringLiteral("OK"));
	}
}

} // namespace
