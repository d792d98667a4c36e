// Source-type icons and add-source pictures of the main window, with
// Debian's source modules, and the icon keys they are named by.

#include "frame-engine.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "source-icon-keys.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Compares the icons and add-source pictures that a window hands out with images rendered straight
// from the resource files. QIcon has no equality operator, so both sides are turned into QImages
// of one fixed size and compared by pixels. The fixture starts the engine, shows the frame and
// waits for the window first, because the icons arrive with the style sheet. ProbeWindow notes
// what its hook is asked, which tells a type settled before the hook from one passed on to it. The
// key test at the end needs no window.
QImage image_of(const QIcon &icon)
{
	return icon.pixmap(QSize(20, 20)).toImage();
}

// Renders the expected picture with loadPixmap at 48 x 48, the size the test also asks of
// source_type_pixmap. Key "chat" with selected true loads icon-source-chat-select.svg.
QImage picture(const QString &key, bool selected)
{
	QPixmap pixmap;
	loadPixmap(pixmap,
		   QStringLiteral(":/resource/images/add-source-view/icon-source-%1-%2.svg")
			   .arg(key, selected ? QStringLiteral("select") : QStringLiteral("normal")),
		   QSize(48, 48));
	return pixmap.toImage();
}

// Records what the icon hook is asked and serves the studio's chat type.
class ProbeWindow : public VTOBasic {
public:
	using VTOBasic::VTOBasic;

	// Notes each request before deciding, so refused types are recorded too. On false the caller's
	// icon is left as it was.
	bool GetExtraSourceIcon(QIcon &icon, uint32_t iconType) const override
	{
		asked.push_back(iconType);
		if (iconType != uint32_t(frame_engine::k_studio_chat_icon_type))
			return false;
		icon = chatIcon;
		return true;
	}

	// Mutable because the hook that fills it is const.
	mutable std::vector<uint32_t> asked;
	QIcon chatIcon{QStringLiteral(":/resource/images/add-source-view/icon-source-chat-normal.svg")};
};

class SourceIconsTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure here makes gtest skip the test body, so no test runs with a null window.
		ASSERT_TRUE(frame_engine::engineReady());
		frame = std::make_unique<VTOMainView>();
		window = new ProbeWindow(frame.get());
		// The frame's style sheet fills the icons when the window is polished.
		frame->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));
	}

	std::unique_ptr<VTOMainView> frame;
	ProbeWindow *window = nullptr;
};

TEST_F(SourceIconsTest, TheFramesStyleSheetFillsTheIconsAndEachTypeGetsItsOwn)
{
	const QIcon image(QStringLiteral(":/resource/images/icon-source/icon-source-image.svg"));
	const QIcon color(QStringLiteral(":/resource/images/icon-source/icon-source-color-normal.svg"));
	const QIcon slides(QStringLiteral(":/resource/images/icon-source/icon-source-imageslide-normal.svg"));
	const QIcon appAudio(QStringLiteral(":/resource/images/app-audio/visible-unselect-valid-appAudio.svg"));
	// Two null images compare equal, so a picture that failed to load could match an icon that was
	// never set.
	ASSERT_FALSE(image_of(image).isNull());

	const struct {
		const char *id;
		QImage expected;
	} cases[] = {
		{"image_source", image_of(image)},
		{"color_source", image_of(color)},
		{"slideshow", image_of(slides)},
		{frame_engine::k_app_audio_source, image_of(appAudio)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.id);
		EXPECT_EQ(image_of(window->IconForSourceType(c.id)), c.expected);
	}
	EXPECT_TRUE(window->asked.empty()) << "known types never reach the hook";

	// Files are relative to :/resource/images/. A null file marks a property that must still hold
	// a null icon after polishing.
	const struct {
		const char *property;
		const char *file; // null: left empty
	} properties[] = {
		{"imageIcon", "icon-source/icon-source-image.svg"},
		{"colorIcon", "icon-source/icon-source-color-normal.svg"},
		{"slideshowIcon", "icon-source/icon-source-imageslide-normal.svg"},
		{"audioInputIcon", "icon-source/icon-source-audio.svg"},
		{"audioOutputIcon", "icon-source/icon-source-audio-normal.svg"},
		{"desktopCapIcon", "icon-source/icon-source-display.svg"},
		{"windowCapIcon", "icon-source/icon-source-window.svg"},
		{"gameCapIcon", "icon-source/icon-source-game.svg"},
		{"cameraIcon", "icon-source/icon-source-camera.svg"},
		{"textIcon", "icon-source/icon-source-text.svg"},
		{"mediaIcon", "icon-source/icon-source-media.svg"},
		{"browserIcon", "icon-source/icon-source-url.svg"},
		{"groupIcon", "icon-source/icon-source-group-normal.svg"},
		{"sceneIcon", "icon-source/icon-source-scene-normal.svg"},
		{"defaultIcon", nullptr},
		{"audioProcessOutputIcon", "app-audio/visible-unselect-valid-appAudio.svg"},
	};
	for (const auto &p : properties) {
		SCOPED_TRACE(p.property);
		// Reads the icon by property name, the way a style sheet addresses it. An unknown name
		// would give a null icon and fail the comparison with a shipped picture.
		const QIcon icon = window->property(p.property).value<QIcon>();
		if (!p.file) {
			EXPECT_TRUE(icon.isNull());
			continue;
		}
		const QImage expected = image_of(QIcon(QStringLiteral(":/resource/images/") + p.file));
		ASSERT_FALSE(expected.isNull()) << "the picture ships";
		EXPECT_EQ(image_of(icon), expected);
	}
}

TEST_F(SourceIconsTest, UnknownAndStudioTypesAskTheHookButTheCustomTypeDoesNot)
{
	EXPECT_TRUE(window->GetDefaultIcon().isNull()) << "nothing sets the default icon";

	EXPECT_TRUE(window->IconForSourceType("no_such_source_type").isNull());
	// One request, for type 0, is what an unknown id leads to. The count check below builds on
	// this single entry.
	ASSERT_EQ(window->asked, std::vector<uint32_t>{0});

	EXPECT_TRUE(window->IconForSourceType(frame_engine::k_custom_icon_source).isNull());
	EXPECT_EQ(window->asked.size(), 1u) << "the custom type gets the default icon at once";

	// The studio type's icon comes from the hook, so it must show the same pixels as the probe's
	// own chatIcon.
	EXPECT_EQ(image_of(window->IconForSourceType(frame_engine::k_studio_chat_source)), image_of(window->chatIcon));
	EXPECT_EQ(window->asked.back(), uint32_t(frame_engine::k_studio_chat_icon_type));

	// The base class serves nothing itself.
	QIcon untouched(QStringLiteral(":/resource/images/icon-source/icon-source-text.svg"));
	// The qualified call passes by the probe's override, which would have answered true for this
	// type and replaced the icon.
	EXPECT_FALSE(window->OBSBasic::GetExtraSourceIcon(untouched, frame_engine::k_studio_chat_icon_type));
	EXPECT_EQ(image_of(untouched),
		  image_of(QIcon(QStringLiteral(":/resource/images/icon-source/icon-source-text.svg"))));
}

TEST_F(SourceIconsTest, AddSourcePicturesAreChosenByTheTypesKey)
{
	// Ids are matched with their case: "scene" has its own picture, while "Scene" falls back to
	// the plugin one, as unknown ids do.
	const struct {
		const char *id;
		const char *key;
	} cases[] = {
		{"color_source", "color"},
		{"image_source", "image"},
		{"no_such_source_type", "plugin"},
		{frame_engine::k_custom_icon_source, "plugin"},
		{frame_engine::k_app_audio_source, "appaudio"},
		{frame_engine::k_studio_chat_source, "chat"},
		// Scenes and groups go by their names, not by libobs' icon type.
		{"scene", "scene"},
		{"group", "group"},
		{"Scene", "plugin"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.id);
		for (const bool selected : {false, true}) {
			const QImage expected = picture(QString::fromLatin1(c.key), selected);
			ASSERT_FALSE(expected.isNull());
			EXPECT_EQ(window->source_type_pixmap(QString::fromLatin1(c.id), selected, QSize(48, 48))
					  .toImage(),
				  expected);
		}
	}
	// The comparisons above prove which key was chosen only if different keys, and the normal and
	// selected states, give different pixels.
	EXPECT_NE(picture("scene", false), picture("plugin", false)) << "the pictures must tell the keys apart";
	EXPECT_NE(picture("scene", false), picture("scene", true));
}

TEST(SourceIconKeys, EveryIconTypeHasItsKey)
{
	// Besides the mapped types, the table tries values with no key of their own, such as -1, 15
	// and 950992917. They must all give "plugin". Several types may share a key: 6 and 950992901
	// both give "monitor".
	const struct {
		int type;
		const char *key;
	} cases[] = {
		{0, "plugin"},           {1, "image"},        {2, "color"},
		{3, "slideshow"},        {4, "audioinput"},   {5, "audiooutput"},
		{6, "monitor"},          {7, "window"},       {8, "game"},
		{9, "camera"},           {10, "text"},        {11, "media"},
		{12, "browser"},         {13, "plugin"},      {14, "appAudio"},
		{15, "plugin"},          {-1, "plugin"},      {950992896, "plugin"},
		{950992897, "bgm"},      {950992900, "chat"}, {950992901, "monitor"},
		{950992909, "appAudio"}, {950992914, "chat"}, {950992916, "capturecard"},
		{950992917, "plugin"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(source_icon_key_for_type(c.type), QString::fromLatin1(c.key)) << c.type;
}

} // namespace
