#include <libwidgetkit/VTOAlertView.h>

#include <host-api/alert-sink.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class WidgetKitAlertView : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	void TearDown() override { vto::alerts::clearHandler(); }
};

struct KindCase {
	const char *kind;
	std::function<VTOAlertView::Button(const QString &, const QString &)> show;
};

TEST_F(WidgetKitAlertView, SinkAnswersEveryKindWithTheRequestFilledIn)
{
	const KindCase cases[] = {
		{"information", [](const QString &t, const QString &m) { return VTOAlertView::information(nullptr, t, m); }},
		{"question", [](const QString &t, const QString &m) { return VTOAlertView::question(nullptr, t, m); }},
		{"warning", [](const QString &t, const QString &m) { return VTOAlertView::warning(nullptr, t, m); }},
		{"critical", [](const QString &t, const QString &m) { return VTOAlertView::critical(nullptr, t, m); }},
	};
	for (const KindCase &c : cases) {
		vto::alerts::AlertRequest seen;
		vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
			seen = request;
			return int(QDialogButtonBox::Retry);
		});
		EXPECT_EQ(c.show(QStringLiteral("Title"), QStringLiteral("Message")), QDialogButtonBox::Retry) << c.kind;
		EXPECT_EQ(seen.kind, QString::fromLatin1(c.kind));
		EXPECT_EQ(seen.title, QStringLiteral("Title"));
		EXPECT_EQ(seen.message, QStringLiteral("Message"));
	}
}

TEST_F(WidgetKitAlertView, SinkRequestCarriesButtonsTimeoutAndProperties)
{
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		return int(QDialogButtonBox::Cancel);
	});
	const QVariantMap properties{{QStringLiteral("id"), QStringLiteral("quit-while-live")}};

	const auto pressed = VTOAlertView::information(nullptr, QStringLiteral("Quit"), QStringLiteral("Still live."),
						       QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
						       QDialogButtonBox::Ok, 2500, properties);

	EXPECT_EQ(pressed, QDialogButtonBox::Cancel);
	EXPECT_EQ(seen.buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
	EXPECT_EQ(seen.defaultButton, int(QDialogButtonBox::Ok));
	EXPECT_EQ(seen.timeoutMs, 2500);
	EXPECT_EQ(seen.properties, properties);
}

TEST_F(WidgetKitAlertView, WithoutASinkTheTimeoutClosesTheBoxWithTheDefault)
{
	QElapsedTimer elapsed;
	elapsed.start();
	// Yes/No has no escape button, so a plain close() would be refused.
	const auto pressed = VTOAlertView::question(nullptr, QStringLiteral("Reconnect"), QStringLiteral("Try again?"),
						    QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No,
						    200);
	EXPECT_EQ(pressed, QDialogButtonBox::No);
	EXPECT_GE(elapsed.elapsed(), 150);
	EXPECT_LT(elapsed.elapsed(), 10000);
}

TEST_F(WidgetKitAlertView, WithoutASinkTheShownBoxReturnsThePressedButton)
{
	QMessageBox::Icon icon = QMessageBox::NoIcon;
	QString title;
	QString text;
	QMessageBox::StandardButton default_button = QMessageBox::NoButton;
	QString retry_label;

	QTimer presser;
	presser.setInterval(20);
	QObject::connect(&presser, &QTimer::timeout, [&] {
		auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
		if (!box)
			return;
		presser.stop();
		icon = box->icon();
		title = box->windowTitle();
		text = box->text();
		default_button = box->standardButton(box->defaultButton());
		retry_label = box->button(QMessageBox::Retry) ? box->button(QMessageBox::Retry)->text() : QString();
		box->button(QMessageBox::Retry)->click();
	});
	presser.start();

	// The timeout only bounds the test; a click must win long before it.
	const auto pressed = VTOAlertView::warning(nullptr, QStringLiteral("Output"), QStringLiteral("Failed."),
						   QDialogButtonBox::Retry | QDialogButtonBox::Cancel,
						   QDialogButtonBox::Cancel, 10000);

	EXPECT_EQ(pressed, QDialogButtonBox::Retry);
	EXPECT_EQ(icon, QMessageBox::Warning);
	EXPECT_EQ(title, QStringLiteral("Output"));
	EXPECT_EQ(text, QStringLiteral("Failed."));
	EXPECT_EQ(default_button, QMessageBox::Cancel);
	EXPECT_FALSE(retry_label.isEmpty());
}

} // namespace
