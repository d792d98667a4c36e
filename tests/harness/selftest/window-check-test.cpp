/*
 * Builds small widget windows, runs the window check on them and reads its findings as text. A
 * well-made window must give an empty list, and a bad one a finding for each planted fault. The
 * rules for text keys and flat colours are also tested directly, on strings and pixels. Qt needs
 * its application object before any widget, so app() is called first.
 */
#include <harness/test-env.h>
#include <harness/window-check.h>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace vto::test;

namespace {

// An empty list gives false, so expecting false also passes when nothing was found.
bool anyMentions(const QStringList &findings, const QString &part)
{
	for (const QString &finding : findings)
		if (finding.contains(part))
			return true;
	return false;
}

TEST(HarnessWindowCheck, ALaidOutFormHasNoFinding)
{
	app();
	QWidget window;
	auto *layout = new QVBoxLayout(&window);
	layout->addWidget(new QLabel(QStringLiteral("Stream Key")));
	layout->addWidget(new QPushButton(QStringLiteral("Where is my stream key?")));
	QPixmap picture(32, 32);
	picture.fill(Qt::red);
	{
		// The blue square keeps the picture from being one flat colour, which would be a finding.
		// The braces end the painter before the label takes the picture.
		QPainter painter(&picture);
		painter.fillRect(8, 8, 16, 16, Qt::blue);
	}
	auto *image = new QLabel;
	image->setPixmap(picture);
	layout->addWidget(image);
	window.show();
	EXPECT_EQ(checkWindow(&window), QStringList());
}

TEST(HarnessWindowCheck, ABadWindowHasEachOfItsFaultsNamed)
{
	app();
	QWidget window;
	window.resize(400, 300);
	auto *key = new QLabel(QStringLiteral("Basic.Settings.Output"), &window);
	key->setGeometry(0, 0, 300, 20);
	// A link placed over its label, as a fixed-width frame squeezes them.
	auto *label = new QLabel(QStringLiteral("Stream Key"), &window);
	label->setObjectName(QStringLiteral("keyLabel"));
	label->setGeometry(0, 40, 120, 20);
	auto *link = new QPushButton(QStringLiteral("Where is my stream key?"), &window);
	link->setObjectName(QStringLiteral("link"));
	// Covers x 60 to 259 against the label's 0 to 119, so they share 60 columns.
	link->setGeometry(60, 40, 200, 24);
	auto *cut = new QLabel(QStringLiteral("Audio Output Capture (PulseAudio)"), &window);
	cut->setObjectName(QStringLiteral("cut"));
	cut->setGeometry(0, 100, 40, 20);
	QPixmap blank(64, 64);
	blank.fill(Qt::white);
	auto *picture = new QLabel(&window);
	picture->setObjectName(QStringLiteral("picture"));
	picture->setPixmap(blank);
	picture->setGeometry(0, 140, 64, 64);
	window.show();

	const QStringList findings = checkWindow(&window);
	EXPECT_TRUE(anyMentions(findings, QStringLiteral("the key \"Basic.Settings.Output\"")))
		<< findings.join('\n').toStdString();
	EXPECT_TRUE(anyMentions(findings, QStringLiteral("QLabel#keyLabel \"Stream Key\" and QPushButton#link")))
		<< findings.join('\n').toStdString();
	EXPECT_TRUE(anyMentions(findings, QStringLiteral("QLabel#cut"))) << findings.join('\n').toStdString();
	EXPECT_TRUE(anyMentions(findings, QStringLiteral("QLabel#picture holds a picture of one flat colour")))
		<< findings.join('\n').toStdString();

	// A badge that belongs over its button is the window's design.
	WindowCheckOptions options;
	// Naming one widget of the pair is enough to drop their overlap.
	options.overlayNames << QStringLiteral("link");
	EXPECT_FALSE(anyMentions(checkWindow(&window, options), QStringLiteral("overlap")));
}

TEST(HarnessWindowCheck, OnlyTextsShapedLikeKeysAreKeys)
{
	struct Case {
		const char *text;
		bool key;
	};
	// Case alone does not decide: "setting.channel.rtmp.streamkey" is a key, "example.com" is not.
	const Case cases[] = {
		{"Basic.Main.Preview.Disable", true},
		{"StudioMode.Program", true},
		{"setting.channel.rtmp.streamkey", true},
		{"Channels.Open", true},
		{"Stream Key", false},
		{"1.5", false},
		{"example.com", false},
		{"recording.mp4", false},
		{"Hello, world.", false},
		{"v4.4.2", false},
		{"rtmp://127.0.0.1/live", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(looksLikeTextKey(QString::fromUtf8(c.text)), c.key) << c.text;
}

TEST(HarnessWindowCheck, ARegionOfOneColourIsFlatAndOnePixelOffIsNot)
{
	QImage image(20, 20, QImage::Format_ARGB32);
	image.fill(QColor(0x27, 0x27, 0x27));
	EXPECT_TRUE(isOneFlatColour(image, image.rect()));
	// Only blue changes, by 4, in the last corner: the check must reach the final pixel and
	// forgive no such difference.
	image.setPixel(19, 19, qRgb(0x27, 0x27, 0x2b));
	EXPECT_FALSE(isOneFlatColour(image, image.rect()));
	// 19 by 19 leaves out column and row 19, where the odd pixel lies.
	EXPECT_TRUE(isOneFlatColour(image, QRect(0, 0, 19, 19)));
}

} // namespace
