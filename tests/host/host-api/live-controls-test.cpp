// The host's error alert of the go-live controls and its SVG icons.

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/live-controls.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace {

// One call of the presenter. The parent is kept for comparing addresses and is not owned; the
// request is a copy that outlives the call.
struct Presented {
	QWidget *parent = nullptr;
	vto::alerts::AlertRequest request;
};

class HostApiLiveControls : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// Handler and presenter belong to the process, not to the fixture. The presenter's lambda
	// holds this, so it has to be taken out before the fixture is destroyed.
	void TearDown() override
	{
		vto::alerts::clearHandler();
		VTOErrorHandler::instance()->setAlertPresenter(nullptr);
	}

	// The presenter shows nothing: it records the call and returns the given answer at once, so no
	// test waits for a click.
	void installPresenter(int answer)
	{
		VTOErrorHandler::instance()->setAlertPresenter(
			[this, answer](QWidget *parent, const vto::alerts::AlertRequest &request) {
				presented.push_back({parent, request});
				return answer;
			});
	}

	std::vector<Presented> presented;
};

// Plain ints, so that k_ok | k_cancel is an int too and compares directly with the request's
// fields; the enum's own operator would give a QFlags.
constexpr int k_ok = QDialogButtonBox::Ok;
constexpr int k_cancel = QDialogButtonBox::Cancel;

TEST_F(HostApiLiveControls, ErrorAlertIsAnsweredByTheSinkBeforeThePresenter)
{
	// Retry differs from the sink's Cancel, so the value returned tells which of the two answered.
	installPresenter(QDialogButtonBox::Retry);
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		return k_cancel;
	});

	EXPECT_EQ(vto_alert_error_message(nullptr, QStringLiteral("Alert"), QStringLiteral("No share link."),
					  k_ok | k_cancel, k_ok),
		  k_cancel);
	EXPECT_EQ(seen.kind, QStringLiteral("critical"));
	EXPECT_EQ(seen.title, QStringLiteral("Alert"));
	EXPECT_EQ(seen.message, QStringLiteral("No share link."));
	EXPECT_EQ(seen.buttons, k_ok | k_cancel);
	EXPECT_EQ(seen.defaultButton, k_ok);
	EXPECT_TRUE(presented.empty());
}

TEST_F(HostApiLiveControls, WithoutASinkTheWidgetLibrarysPresenterShowsTheErrorAlert)
{
	// Retry is not among the buttons asked for, which shows that the presenter's answer comes back
	// as it is, not checked against them.
	installPresenter(QDialogButtonBox::Retry);
	QWidget owner;

	EXPECT_EQ(vto_alert_error_message(&owner, QStringLiteral("Alert"), QStringLiteral("Encoder refused."), k_ok,
					  k_ok),
		  int(QDialogButtonBox::Retry));
	ASSERT_EQ(presented.size(), 1u);
	EXPECT_EQ(presented[0].parent, &owner);
	EXPECT_EQ(presented[0].request.kind, QStringLiteral("critical"));
	EXPECT_EQ(presented[0].request.message, QStringLiteral("Encoder refused."));
	EXPECT_EQ(presented[0].request.buttons, k_ok);
}

// No presenter is installed here and no sink is set. The default button k_ok is not taken as the
// answer: a caller gets NoButton and must be ready for it.
TEST_F(HostApiLiveControls, WithNeitherTheErrorAlertAnswersNoButton)
{
	EXPECT_EQ(vto_alert_error_message(nullptr, QStringLiteral("Alert"), QStringLiteral("Lost."), k_ok, k_ok),
		  int(QDialogButtonBox::NoButton));
}

TEST_F(HostApiLiveControls, SvgIsDrawnForThePixelRatioAndShared)
{
	const QString folder = vto::test::makeTempDir("svg");
	const QString path = QDir(folder).filePath("badge.svg");
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3' viewBox='0 0 4 3'>"
		   "<rect width='4' height='3' fill='#00ff00'/></svg>");
	// Closing flushes the buffered text to disk; loading before that could find an empty file.
	file.close();
	const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();

	// The size asked for is in logical pixels. At a ratio of 1.5, 16 by 12 becomes a pixmap of 24
	// by 18 device pixels that carries the ratio. The drawing is 4 by 3, the same proportions, so
	// the green rectangle covers the centre pixel read below.
	const QPixmap pixmap = vto_load_svg(path, QSize(16, 12));
	ASSERT_FALSE(pixmap.isNull());
	EXPECT_EQ(pixmap.size(), QSize(qRound(16 * ratio), qRound(12 * ratio)));
	EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
	const QImage image = pixmap.toImage();
	EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0, 255, 0));
	// Equal cache keys mean both pixmaps share the same data, so the second call did not draw the
	// icon again.
	EXPECT_EQ(vto_load_svg(path, QSize(16, 12)).cacheKey(), pixmap.cacheKey());

	// A default QSize is invalid, -1 by -1. It and a missing file both give a null pixmap, which
	// callers can test for.
	EXPECT_TRUE(vto_load_svg(path, QSize()).isNull());
	EXPECT_TRUE(vto_load_svg(QDir(folder).filePath("missing.svg"), QSize(16, 12)).isNull());
}

} // namespace

namespace {

// The go-live panel reads the source while it handles the request the
// source made, and resets it to none when done.
TEST(HostApiBroadcastControl, TheSourceOfTheRequestIsKeptUntilTheNextSet)
{
	vto_set_broadcast_control(ControlSrcRemote);
	// Read twice on purpose: reading must not clear the source, since only the next set changes
	// it.
	EXPECT_EQ(vto_previous_broadcast_control_by(), ControlSrcRemote);
	EXPECT_EQ(vto_previous_broadcast_control_by(), ControlSrcRemote);
	vto_set_broadcast_control(ControlSrcNone);
	EXPECT_EQ(vto_previous_broadcast_control_by(), ControlSrcNone);
}

} // namespace
