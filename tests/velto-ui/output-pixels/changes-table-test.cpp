// What goes out after each change a user makes, idle and live: after every
// row of the table, a recording made with the REC button and (on the live
// rows) the running stream as nginx recorded it show the scene in every
// frame, and so does the preview on screen (and the program pane in studio
// mode). Each change goes through the studio's own controls; the scene has
// known colours at known places, and a row that changes what the scene must
// show says so in its own look.

#include "studio-pixels-fixture.hpp"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "common/VTONameDialog.h"
#include "config-paths.hpp"
#include "giphy/MovieLabel.h"
#include "giphy/VTOGiphyStickerView.h"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTODrawPen/VTODrawPenCore.h"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenWin.h"
#include "main/VTOMainView.h"
#include "main/VTOOutputHandler.h"
#include "qt-display.hpp"
#include "scene-collection/VTOSceneCollectionItem.h"
#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTOSceneTemplateContainer.h"
#include "scene-templates/VTOSceneTemplateMainScene.h"
#include "scene-templates/VTOSceneTemplateMainSceneItem.h"
#include "scene-templates/VTOSceneTemplateWidgets.h"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneItemView.h"
#include "scene/VTOSceneListView.h"
#include "source-tree.hpp"
#include "sticker/VTOStickerTypes.h"
#include "sticker/VTOThumbnailLabel.h"
#include "sticker/VTOVeltoSticker.h"
#include "velto-login/VTOLoginMainView.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-preview.hpp"
#include <libwebview/webview-process.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOMenuPushButton.h>

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/window-config.h>
#include <libobs-vto/vertical-canvas.h>
#include <velto-backend/backend.h>

#include <graphics/matrix4.h>
#include <obs.hpp>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

const QColor k_backdrop(0xD1, 0xD1, 0xD1);
const QColor k_blue(0x20, 0x60, 0xC0);
const QColor k_red(0xC0, 0x40, 0x20);
const QColor k_black(0, 0, 0);
// The drawing pen's colour as it starts.
const QColor k_pen(0x06, 0xF7, 0xD8);

constexpr int k_cx = 640;
constexpr int k_cy = 360;
// The box of the main scene, on its grey backdrop of the canvas's size.
const QRect k_box(384, 72, 192, 108);
// The pen's stroke: a line along this row of the canvas.
constexpr int k_stroke_y = 300;
constexpr int k_stroke_from = 40;
constexpr int k_stroke_to = 320;

// The main scene, short of a margin at each edge of its parts.
QList<Expected> mainScene()
{
	return {{QRect(8, 8, k_box.left() - 16, k_cy - 16), k_backdrop},
		{QRect(k_box.left(), k_box.bottom() + 17, k_box.width(), k_cy - k_box.bottom() - 25), k_backdrop},
		{k_box.adjusted(8, 8, -8, -8), k_blue}};
}

// With the pen's stroke across the backdrop's lower left.
QList<Expected> mainSceneWithStroke()
{
	return {{QRect(8, 8, k_box.left() - 16, k_stroke_y - 24), k_backdrop},
		{QRect(k_stroke_from + 10, k_stroke_y - 1, k_stroke_to - k_stroke_from - 20, 2), k_pen},
		{QRect(k_box.left(), k_box.bottom() + 17, k_box.width(), k_cy - k_box.bottom() - 25), k_backdrop},
		{k_box.adjusted(8, 8, -8, -8), k_blue}};
}

// The browser source's page, one colour over the whole canvas.
const QColor k_page(0x33, 0x99, 0x66);
QList<Expected> pageOverScene()
{
	return {{QRect(8, 8, k_cx - 16, k_cy - 16), k_page}};
}

// The second scene: one red colour source over its canvas.
QList<Expected> secondScene()
{
	return {{QRect(8, 8, k_cx - 16, k_cy - 16), k_red}};
}

// A new scene collection: one empty scene.
QList<Expected> emptyScene()
{
	return {{QRect(8, 8, k_cx - 16, k_cy - 16), k_black}};
}

// The same scene with its drawing on a canvas of 800x450: its sources and
// the stroke keep their places and sizes, and the canvas beyond the backdrop
// is empty.
QList<Expected> mainSceneOnLargerCanvas()
{
	QList<Expected> look = mainSceneWithStroke();
	look.append({QRect(k_cx + 8, 8, 800 - k_cx - 16, 450 - 16), k_black});
	look.append({QRect(8, k_cy + 8, k_cx - 16, 450 - k_cy - 16), k_black});
	return look;
}

// The main scene, on a canvas of this size, where the pen's stroke is not:
// whether a collection loaded again keeps a drawing is the pen's own matter.
QList<Expected> mainSceneAwayFromStroke(const QSize &canvas)
{
	QList<Expected> look = mainSceneWithStroke();
	look.removeAt(1);
	if (canvas.width() > k_cx)
		look.append({QRect(k_cx + 8, 8, canvas.width() - k_cx - 16, canvas.height() - 16), k_black});
	if (canvas.height() > k_cy)
		look.append({QRect(8, k_cy + 8, k_cx - 16, canvas.height() - k_cy - 16), k_black});
	return look;
}

// The vertical canvas, 360x640: the twins of the main scene's items keep
// their places scaled by 360 / 640, in a band of 202.5 pixels centred on its
// height, from 218.75 down; the canvas is empty above and below.
constexpr int k_vcx = 360;
constexpr int k_vcy = 640;
QList<Expected> verticalMainScene()
{
	return {{QRect(8, 8, k_vcx - 16, 218 - 16), k_black},
		{QRect(8, 227, 216 - 16, 421 - 227 - 8), k_backdrop},
		{QRect(216 + 8, 259 + 8, 108 - 16, 61 - 16), k_blue},
		{QRect(8, 430, k_vcx - 16, k_vcy - 430 - 8), k_black}};
}

// The stickers' heart, in the colour they are drawn in.
const QColor k_heart(0xff, 0x2d, 0x55);

// The GIF sticker "velto-love" at its own size, 320x320, in the canvas's top
// left corner: its heart in the middle, the backdrop through its see-through
// corner and beside it, the box untouched.
QList<Expected> gifStickerOverScene()
{
	return {{QRect(156, 146, 8, 8), k_heart},
		{QRect(292, 4, 20, 16), k_backdrop},
		{QRect(328, 8, k_box.left() - 336, k_cy - 16), k_backdrop},
		{QRect(8, 328, 300, k_cy - 336), k_backdrop},
		{k_box.adjusted(8, 8, -8, -8), k_blue}};
}

// The reaction sticker "Heartbeat", fitted to the canvas: its heart beats at
// 0.78 / 0.66 of it, within 80 pixels; the scene shows through elsewhere.
QList<Expected> reactionStickerOverScene()
{
	const QPoint heart(int(0.78 * k_cx), int(0.66 * k_cy));
	return {{QRect(heart - QPoint(3, 3), QSize(7, 7)), k_heart},
		{QRect(8, 8, 300, k_cy - 16), k_backdrop},
		{QRect(k_box.left() + 8, k_box.top() + 8, k_box.width() - 16, 60), k_blue}};
}

struct Row {
	const char *change;
	bool live;
	// The change, through the studio's controls; false when it could not be made.
	std::function<bool()> make;
	std::function<QList<Expected>()> look;
	QSize canvas = QSize(k_cx, k_cy);
	// A sticker's picture plays: its colours keep a wider leeway.
	int tolerance = 16;
};

// The template list stands still once no template of the shown group is
// still downloading and its tiles show the group's ready templates in order.
bool templateTilesStandStill(VTOSceneTemplateMainScene *list)
{
	const QString groupId = list->comboBox()->currentData().toString();
	if (groupId.isEmpty())
		return false;
	QStringList ready;
	for (const vto::rsm::Item &entry : CategorySceneTemplate::instance().getGroup(groupId).items) {
		if (entry.state() == vto::rsm::Downloading)
			return false;
		const SceneTemplateItem item(entry);
		if (entry.state() == vto::rsm::Ready && CategorySceneTemplate::isItemValid(item))
			ready << item.title();
	}
	QStringList shown;
	for (VTOSceneTemplateMainSceneItem *tile : list->tiles())
		if (tile->isVisible())
			shown << tile->item().title();
	return !ready.isEmpty() && shown == ready;
}

class ChangesTable : public StudioPixelsTest {
protected:
	void SetUp() override
	{
		// As the studio's start does before its application: the browser
		// source's pages need the shared OpenGL context.
		vto_webview_prepare_process();
		StudioPixelsTest::SetUp();
		const std::string profile = "[General]\nName=Pixels\n" + profileBody();
		initApp();
		if (serveContent)
			serveBackendContent();
		if (HasFatalFailure())
			return;
		config_set_bool(app->GlobalConfig(), "BasicWindow", "PreviewProgramMode", false);
		ASSERT_TRUE(vto::test::storeReturningUser());
		writeProfile(profile.c_str());
		// A second profile to switch to, the same but for its name.
		ASSERT_TRUE(vto::test::writeFile(
			QString::fromStdString(config_path_string("VeltoCast/basic/profiles") + "/PixelsTwo/basic.ini"),
			QByteArray::fromStdString("[General]\nName=" + otherProfile.toStdString() + "\n" +
						  profileBody())));
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		const bool initialized = app->OBSInit();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		ASSERT_TRUE(initialized);
		ASSERT_TRUE(vto::test::waitUntil(
			[this] { return studio() && frame()->isVisible() && studio()->isLoaded(); }, 30s));
		firstCollection = QString::fromUtf8(config_get_string(app->GlobalConfig(), "Basic", "SceneCollection"));
		buildScenes();
	}

	void TearDown() override
	{
		StudioPixelsTest::TearDown();
		if (serveContent)
			vto::settings::useFile({});
	}

	// The local back end with the content the build made, as the studio's
	// stickers reach it, and the reaction table its library sync keeps.
	void serveBackendContent()
	{
		// As the program's start does: the stickers' caches live under it.
		vto_set_config_path(get_config_path);
		backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		const QString policy = QString::fromStdString(config_path_string(
			"VeltoCast/resources/library/Library_Policy_PC/Velto_Sticker_Reaction.json"));
		ASSERT_FALSE(policy.isEmpty());
		ASSERT_TRUE(QDir().mkpath(QFileInfo(policy).absolutePath()));
		ASSERT_TRUE(QFile::copy(
			vto::test::sourcePath("backend/content/library/parts/Velto_Sticker_Reaction.json"), policy));
	}

	// Sections of the profile a table adds.
	virtual std::string extraProfile() const { return {}; }

	std::string profileBody() const
	{
		// A vertical canvas of the same pixel count, for the case that streams it.
		const std::string vertical =
			serveContent ? "BaseCXV=360\nBaseCYV=640\nOutputCXV=360\nOutputCYV=640\n" : "";
		return extraProfile() + "[Video]\n" + vertical +
		       "BaseCX=640\nBaseCY=360\nOutputCX=640\n"
		       "OutputCY=360\nFPSType=2\nFPSNum=20\nFPSDen=1\n[SimpleOutput]\nFilePath=" +
		       recordDir.toStdString() +
		       "\nRecFormat2=mkv\nPreset=ultrafast\n"
		       // A recording while live shares the stream's encoder and
		       // starts at its next keyframe: x264's own interval is
		       // 250 frames, twelve seconds of waiting a row.
		       "UseAdvanced=true\nx264Settings=keyint=10\n";
	}

	// The scenes of the table, as a user would have made them: a grey
	// backdrop with a blue box, and a red second scene.
	void buildScenes()
	{
		OBSSceneAutoRelease main = studio()->GetCurrentScene();
		ASSERT_TRUE(main);
		addColour(main, "Backdrop", 0xFFD1D1D1, QRect(0, 0, k_cx, k_cy));
		addColour(main, "Box", 0xFFC06020, k_box);
		OBSSceneAutoRelease second = obs_scene_create("Second");
		addColour(second, "Red", 0xFF2040C0, QRect(0, 0, k_cx, k_cy));
		mainName = obs_source_get_name(obs_scene_get_source(main));
	}

	// ABGR, as the colour source takes it.
	static void addColour(obs_scene_t *scene, const char *name, uint32_t abgr, const QRect &at)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", abgr);
		obs_data_set_int(settings, "width", at.width());
		obs_data_set_int(settings, "height", at.height());
		OBSSourceAutoRelease source = obs_source_create("color_source", name, settings, nullptr);
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		vec2 pos;
		vec2_set(&pos, float(at.x()), float(at.y()));
		obs_sceneitem_set_pos(item, &pos);
	}

	bool clickSideBar(int id)
	{
		QAbstractButton *button = sideBarButton(id);
		if (!button)
			return false;
		QTest::mouseClick(button, Qt::LeftButton);
		return true;
	}

	bool clickNamed(QWidget *in, const char *name)
	{
		auto *button = in ? in->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
		if (!button || !button->isVisible())
			return false;
		QTest::mouseClick(button, Qt::LeftButton);
		return true;
	}

	// Counts the menus that go from the screen, however they go.
	class MenuHides : public QObject {
	public:
		MenuHides() { qApp->installEventFilter(this); }
		~MenuHides() override { qApp->removeEventFilter(this); }
		int count = 0;

	protected:
		bool eventFilter(QObject *watched, QEvent *event) override
		{
			if (event->type() == QEvent::Hide && qobject_cast<QMenu *>(watched))
				++count;
			return false;
		}
	};

	// The entry of `target`'s context menu (its submenus too) with this text,
	// chosen as the user does.
	bool chooseFromContextMenu(QWidget *target, const QString &text, std::optional<QPoint> point = std::nullopt)
	{
		bool found = false;
		// From the event loop: the menu runs a loop of its own. A widget
		// with a menu of its window's own hears the request as Qt hands it.
		QPointer<QWidget> guarded(target);
		const auto ask = [guarded, point] {
			if (!guarded)
				return;
			const QPoint at = point.value_or(guarded->rect().center());
			if (guarded->contextMenuPolicy() == Qt::CustomContextMenu)
				emit guarded->customContextMenuRequested(at);
			else
				QCoreApplication::postEvent(guarded, new QContextMenuEvent(QContextMenuEvent::Mouse, at,
											   guarded->mapToGlobal(at)));
		};
		QTimer::singleShot(0, target, ask);
		// Qt closes an open menu when any other window shows, and on a busy
		// machine a page or toast of the change before may show just then:
		// the menu went before it could be read, and the user asks again.
		MenuHides hides;
		int hidesSeen = 0;
		const bool ran = runScript({{"the context menu of " + target->objectName().toStdString(),
					     [&] {
						     auto *menu =
							     qobject_cast<QMenu *>(QApplication::activePopupWidget());
						     if (!menu)
							     menu = visibleWindow<QMenu>();
						     if (!menu) {
							     if (hides.count > hidesSeen) {
								     hidesSeen = hides.count;
								     QTimer::singleShot(0, guarded, ask);
							     }
							     return false;
						     }
						     QAction *action = findAction(menu, text);
						     found = action != nullptr;
						     if (!found)
							     ADD_FAILURE() << "no \"" << text.toStdString() << "\" in "
									   << menuTexts(menu).toStdString();
						     // The menu and its actions go once it closes.
						     if (action)
							     action->trigger();
						     menu->close();
						     return true;
					     }}},
					   10s);
		return ran && found;
	}

	static QString menuTexts(QMenu *menu)
	{
		QStringList texts;
		for (QAction *action : menu->actions())
			texts << (action->menu() ? action->text() + " [" + menuTexts(action->menu()) + "]"
						 : action->text());
		return texts.join(", ");
	}

	static QAction *findAction(QMenu *menu, const QString &text)
	{
		for (QAction *action : menu->actions()) {
			if (action->menu())
				if (QAction *inner = findAction(action->menu(), text))
					return inner;
			if (action->text() == text && action->isEnabled())
				return action;
		}
		return nullptr;
	}

	// A projector window opened from a menu, then closed as its window is.
	bool openAndCloseProjector(const std::function<bool()> &open)
	{
		const int before = studio()->OpenProjectorCount();
		if (!open())
			return false;
		QWidget *projector = nullptr;
		if (!vto::test::waitUntil(
			    [&] {
				    for (const auto &entry : studio()->ProjectorWindows())
					    if (entry.window && entry.window->isVisible() &&
						entry.window->windowHandle() &&
						entry.window->windowHandle()->isExposed())
						    projector = entry.window;
				    return projector && studio()->OpenProjectorCount() > before;
			    },
			    10s))
			return false;
		if (!waitEngineFrames(3))
			return false;
		projector->close();
		return vto::test::waitUntil([&] { return studio()->OpenProjectorCount() == before; }, 10s);
	}

	// The source's row in the sources list, by its name.
	std::optional<QPoint> sourceRow(SourceTree *list, const char *name) const
	{
		const QList<OBSSceneItem> items = list->ItemList();
		for (int row = 0; row < items.size(); ++row)
			if (strcmp(obs_source_get_name(obs_sceneitem_get_source(items[row])), name) == 0)
				return list->visualRect(list->model()->index(row, 0)).center();
		ADD_FAILURE() << "no " << name << " in the sources list";
		return std::nullopt;
	}

	// The scene's tile in the scenes list, by its name.
	std::optional<QPoint> sceneTile(QWidget *list, const QString &name) const
	{
		for (VTOSceneItemView *item : list->findChildren<VTOSceneItemView *>())
			if (item->getName() == name && item->isVisible())
				return item->mapTo(list, item->rect().center());
		ADD_FAILURE() << "no " << name.toStdString() << " in the scenes list";
		return std::nullopt;
	}

	bool toggleStudioMode(bool on)
	{
		if (!clickNamed(frame(), "studioMode"))
			return false;
		return vto::test::waitUntil([&] { return studio()->IsPreviewProgramMode() == on; }, 10s);
	}

	bool toggleDualOutput(bool on)
	{
		return clickSideBar(WindowConfigEnum::DualOutputConfig) &&
		       vto::test::waitUntil([on] { return vto_is_dual_output_on() == on; }, 15s);
	}

	bool openAndClosePanel(int id)
	{
		if (!clickSideBar(id) || !waitEngineFrames(3))
			return false;
		return clickSideBar(id);
	}

	bool templatesWindow()
	{
		if (!clickSideBar(WindowConfigEnum::SceneTemplateConfig))
			return false;
		VTOSceneTemplateContainer *view = nullptr;
		if (!vto::test::waitUntil(
			    [&] {
				    view = visibleWindow<VTOSceneTemplateContainer>();
				    return view && view->windowHandle() && view->windowHandle()->isExposed() &&
					   QOpenGLContext::currentContext();
			    },
			    15s))
			return false;
		return clickNamed(view, "closeButton") && vto::test::waitUntil([&] { return !view->isVisible(); }, 5s);
	}

	bool switchScene(const QString &name)
	{
		for (VTOSceneItemView *item : studio()->findChildren<VTOSceneItemView *>())
			if (item->getName() == name && item->isVisible()) {
				// A tile takes the click on its picture.
				auto *picture = item->findChild<VTOSceneDisplay *>();
				QTest::mouseClick(picture && picture->isVisible() ? static_cast<QWidget *>(picture)
										  : item,
						  Qt::LeftButton);
				// The transition's frames too: a fade mixes both scenes.
				return vto::test::waitUntil(
					       [&] {
						       OBSSceneAutoRelease current = studio()->GetCurrentScene();
						       return current && name == obs_source_get_name(
											 obs_scene_get_source(current));
					       },
					       10s) &&
				       waitEngineFrames(20);
			}
		QStringList names;
		for (VTOSceneItemView *item : studio()->findChildren<VTOSceneItemView *>())
			names << item->getName() + (item->isVisible() ? "" : " (hidden)");
		ADD_FAILURE() << "no " << name.toStdString() << " among " << names.join(", ").toStdString();
		return false;
	}

	bool newSceneCollection(const QString &name)
	{
		auto *action = studio()->findChild<QAction *>(QStringLiteral("actionNewSceneCollection"));
		if (!action)
			return false;
		QTimer::singleShot(0, action, &QAction::trigger);
		return runScript({{"the new collection's name",
				   [&] {
					   auto *dialog = visibleWindow<VTONameDialog>();
					   if (!dialog)
						   return false;
					   dialog->userText->setText(name);
					   clickLater(dialog->buttonBox->button(QDialogButtonBox::Ok));
					   return true;
				   }},
				  {"the new collection loaded", [&] { return collectionIs(name); }}},
				 30s);
	}

	// The collection's row in the popup under the scenes' title, pressed as
	// a user picks it there.
	bool switchCollection(const QString &name)
	{
		auto *title = studio()->findChild<VTOMenuPushButton *>(QStringLiteral("sceneCollectionManageTitle"));
		if (!title || !title->isVisible())
			return false;
		clickLater(title);
		return runScript({{"the collection's row in the popup",
				   [&] {
					   QMenu *popup = title->popupMenu();
					   if (!popup->isVisible())
						   return false;
					   for (auto *row : popup->findChildren<VTOSceneCollectionItem *>())
						   if (row->name() == name && row->isVisible()) {
							   QTest::mousePress(row, Qt::LeftButton, {},
									     row->rect().center());
							   popup->close();
							   return true;
						   }
					   return false;
				   }},
				  {"the collection loaded", [&] { return collectionIs(name); }}},
				 30s);
	}

	// The profile's Apply in the profile menu.
	bool switchProfile(const QString &name, const QSize &canvas)
	{
		auto *menu = studio()->findChild<QMenu *>(QStringLiteral("profileMenu"));
		QAction *apply = nullptr;
		for (QAction *action : menu ? menu->actions() : QList<QAction *>())
			if (QMenu *profile = action->menu(); profile && profile->property("name").toString() == name)
				for (QAction *entry : profile->actions())
					if (entry->text() == lookup_text("Apply"))
						apply = entry;
		if (!apply) {
			ADD_FAILURE() << "no " << name.toStdString() << " in the profile menu";
			return false;
		}
		QTimer::singleShot(0, apply, &QAction::trigger);
		return vto::test::waitUntil(
			[&] {
				const char *current = config_get_string(app->GlobalConfig(), "Basic", "Profile");
				return current && name == current && canvasSize() == canvas;
			},
			30s);
	}

	// Sources "+", Browser, a local page typed into its address, as a user
	// adds one; done once the preview shows the page.
	bool addBrowserSource()
	{
		const QString page = vto::test::makeTempDir("page") + "/page.html";
		if (!vto::test::writeFile(page, QByteArrayLiteral("<html><body style=\"margin:0;background:#339966\">"
								  "</body></html>")))
			return false;
		const bool added = addSourceThroughDialogs(
			QStringLiteral("browser_source"), QStringLiteral("Page"), [&](QWidget *properties) {
				for (auto *field : properties->findChildren<QLineEdit *>())
					if (field->isVisible() && !field->isReadOnly() && field->text().isEmpty()) {
						field->setFocus();
						QTest::keyClicks(field, QUrl::fromLocalFile(page).toString());
						return;
					}
				ADD_FAILURE() << "no address field in the browser source's properties";
			});
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		return added && checkDisplay(preview, QSize(k_cx, k_cy), pageOverScene(), 30s).empty();
	}

	// The source's Delete in its context menu in the sources list.
	bool removeSource(const char *name)
	{
		auto *list = studio()->findChild<SourceTree *>(QStringLiteral("sources"));
		const std::optional<QPoint> row = list ? sourceRow(list, name) : std::nullopt;
		if (!row)
			return false;
		QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *row);
		if (!chooseFromContextMenu(list->viewport(), lookup_text("Delete"), row))
			return false;
		return vto::test::waitUntil(
			[&] {
				OBSSceneAutoRelease scene = studio()->GetCurrentScene();
				return scene && !obs_scene_find_source(scene, name);
			},
			10s);
	}

	bool collectionIs(const QString &name) const
	{
		const char *current = config_get_string(app->GlobalConfig(), "Basic", "SceneCollection");
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		return current && name == current && scene && !studio()->IsSaveDeferred();
	}

	// The pen's drawing thread has nothing left to do: once it has started
	// (its start clears every drawing) and painted what it was handed.
	static bool drawingIdle()
	{
		VTODrawPenMgr *pens = VTODrawPenMgr::instance();
		const auto core = pens->core();
		if (!core)
			return false;
		for (int event = DrawPenEventJobs; event <= DrawPenEventErase; ++event)
			if (pens->events().isSet(event))
				return false;
		return core->idle();
	}

	bool drawStroke()
	{
		if (!vto::test::waitUntil(drawingIdle, 10s))
			return false;
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		const QRectF shown = fittedCanvas(preview->size(), QSize(k_cx, k_cy), 10);
		const auto at = [&](int x) {
			return QPointF(shown.x() + x * shown.width() / k_cx,
				       shown.y() + k_stroke_y * shown.height() / k_cy);
		};
		const auto send = [&](QEvent::Type type, QPointF point, Qt::MouseButton button,
				      Qt::MouseButtons buttons) {
			QMouseEvent event(type, point, preview->mapToGlobal(point), button, buttons, Qt::NoModifier);
			QApplication::sendEvent(preview, &event);
		};
		send(QEvent::MouseButtonPress, at(k_stroke_from), Qt::LeftButton, Qt::LeftButton);
		for (int x = k_stroke_from + 20; x <= k_stroke_to; x += 20)
			send(QEvent::MouseMove, at(x), Qt::NoButton, Qt::LeftButton);
		send(QEvent::MouseButtonRelease, at(k_stroke_to), Qt::LeftButton, Qt::NoButton);
		auto drawing = VTODrawPenMgr::instance()->currentDrawing();
		EXPECT_TRUE(studio()->IsDrawPenMode()) << "the pen is on";
		EXPECT_TRUE(drawing && drawing->strokes().size() == 1) << "the pen took the stroke";
		// The drawing thread paints it a little later.
		const QList<Expected> stroke{mainSceneWithStroke()[1]};
		return checkDisplay(preview, QSize(k_cx, k_cy), stroke, 10s).empty();
	}

	// The settings' page of this title key, chosen in its list. The form's
	// own texts reach the screen through the program's translator, which the
	// test's application has not: a row reads as its key here.
	static bool choosePage(QListWidget *pages, const char *key)
	{
		for (int row = 0; row < pages->count(); ++row) {
			const QString text = pages->item(row)->text();
			if (text == lookup_text(key) || text == QLatin1String(key)) {
				pages->setCurrentRow(row);
				return true;
			}
		}
		return false;
	}

	bool changeResolution()
	{
		QTimer::singleShot(0, studio(), [this] { studio()->showSettingView(QString(), QString()); });
		return runScript(
			{{"the video page",
			  [this] {
				  QWidget *dialog = visibleWindowNamed("OBSBasicSettings");
				  auto *pages = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("listWidget"))
						       : nullptr;
				  auto *base = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("baseResolution"))
						      : nullptr;
				  auto *output =
					  dialog ? dialog->findChild<QComboBox *>(QStringLiteral("outputResolution"))
						 : nullptr;
				  if (!pages || !base || !output)
					  return false;
				  if (!choosePage(pages, "Basic.Settings.Video"))
					  return false;
				  base->setCurrentText(QStringLiteral("800x450"));
				  output->setCurrentText(QStringLiteral("480x270"));
				  auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
				  clickLater(box->button(QDialogButtonBox::Ok));
				  return true;
			  }},
			 {"the video reset", [this] { return canvasSize() == QSize(800, 450); }}},
			30s);
	}

	void checkRow(const Row &row, vto::test::RtmpServer &rtmp)
	{
		SCOPED_TRACE(row.change);
		const QList<Expected> look = row.look();
		ASSERT_TRUE(waitEngineFrames(4));
		const int fps = framesPerSecond();
		// A second's leeway: the frames of nginx's file lagged the output's
		// count by a few, and a change made just before (the pen's stroke)
		// was missing from the first of them.
		const int streamFrom = row.live ? streamFramesSent() + fps : 0;
		const QString file = recordWithButton(2 * fps);
		EXPECT_EQ(checkFile(file, row.canvas, look, 2 * fps, row.tolerance), "") << "the recording";
		if (row.live) {
			ASSERT_TRUE(
				vto::test::waitUntil([&] { return streamFramesSent() >= streamFrom + 2 * fps; }, 20s));
			EXPECT_EQ(checkStream(rtmp, streamKey, streamFrom, 2 * fps, row.canvas, look, row.tolerance),
				  "")
				<< "the stream";
		}
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		EXPECT_EQ(checkDisplay(preview, row.canvas, look, 5s, row.tolerance), "") << "the preview";
		if (studio()->IsPreviewProgramMode()) {
			EXPECT_EQ(checkDisplay(studio()->ProgramDisplay(), row.canvas, look, 5s, row.tolerance), "")
				<< "the program";
		}
	}

	// What the studio's log says of this, for a failure's message.
	static std::string loggedAbout(const QString &word)
	{
		QStringList lines;
		for (const startup_test::Record &record : startup_test::loggedRecords()) {
			const QString text = QString::fromStdString(record.dump());
			if (text.contains(word, Qt::CaseInsensitive))
				lines << text.left(400);
		}
		return ("\n  " + lines.mid(std::max<qsizetype>(0, lines.size() - 12)).join("\n  ")).toStdString();
	}

	// The names of the current scene's sources of this type.
	QStringList sourcesOfType(const char *id) const
	{
		struct Found {
			const char *id;
			QStringList names;
		} found{id, {}};
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				auto *f = static_cast<Found *>(param);
				obs_source_t *source = obs_sceneitem_get_source(item);
				if (strcmp(obs_source_get_id(source), f->id) == 0)
					f->names << QString::fromUtf8(obs_source_get_name(source));
				return true;
			},
			&found);
		return found.names;
	}

	// The side bar's GIF stickers, the first trending one clicked, the
	// picker closed again; done once the preview shows it.
	bool addGifSticker()
	{
		if (!clickSideBar(WindowConfigEnum::GiphyStickersConfig))
			return false;
		VTOGiphyStickerView *picker = nullptr;
		if (!vto::test::waitUntil(
			    [&] {
				    picker = qobject_cast<VTOGiphyStickerView *>(studio()->giphyStickerWindow());
				    return picker && picker->isVisible() && picker->TrendingLabels().size() >= 8;
			    },
			    15s)) {
			ADD_FAILURE() << "the GIF picker never listed the trending stickers";
			return false;
		}
		MovieLabel *love = picker->TrendingLabels().first();
		EXPECT_EQ(love->StickerData().id, "velto-love");
		QTest::mouseClick(love, Qt::LeftButton);
		if (!vto::test::waitUntil([&] { return sourcesOfType("velto_sticker_source").size() == 1; }, 30s)) {
			ADD_FAILURE() << "the GIF sticker never came into the scene; the log:"
				      << loggedAbout("sticker");
			return false;
		}
		if (!clickSideBar(WindowConfigEnum::GiphyStickersConfig))
			return false;
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		const std::string why = checkDisplay(preview, QSize(k_cx, k_cy), gifStickerOverScene(), 30s, 40);
		EXPECT_EQ(why, "") << "the preview never showed the GIF sticker";
		return why.empty();
	}

	// The side bar's reaction stickers, "Heartbeat" under All clicked, the
	// panel closed again; done once the preview shows it.
	bool addReactionSticker()
	{
		if (!clickSideBar(WindowConfigEnum::VeltoStickersConfig))
			return false;
		VTOVeltoSticker *panel = nullptr;
		if (!vto::test::waitUntil(
			    [&] {
				    panel = qobject_cast<VTOVeltoSticker *>(studio()->veltoStickerWindow());
				    return panel && panel->isVisible() && panel->CategoryGroupIds().contains("All");
			    },
			    15s)) {
			ADD_FAILURE() << "the reaction-sticker panel never listed its categories; the log:"
				      << loggedAbout("sticker");
			return false;
		}
		for (QAbstractButton *button :
		     panel->CategoryBar()->findChildren<QAbstractButton *>("veltoStickerCategoryBtn"))
			if (button->property("groupId").toString() == "All")
				QTest::mouseClick(button, Qt::LeftButton);
		VTOThumbnailLabel *heartbeat = nullptr;
		if (!vto::test::waitUntil(
			    [&] {
				    for (VTOThumbnailLabel *label : panel->CurrentLabels())
					    if (label->property("stickerData").value<StickerData>().id == "STICKER_101")
						    heartbeat = label;
				    return heartbeat && heartbeat->isVisible();
			    },
			    15s)) {
			ADD_FAILURE() << "no Heartbeat among the reaction stickers; the log:" << loggedAbout("sticker");
			return false;
		}
		QTest::mouseClick(heartbeat, Qt::LeftButton);
		if (!vto::test::waitUntil([&] { return sourcesOfType("velto_sticker_reaction").size() == 1; }, 60s)) {
			ADD_FAILURE() << "the reaction sticker never came into the scene; the log:"
				      << loggedAbout("sticker");
			return false;
		}
		if (!clickSideBar(WindowConfigEnum::VeltoStickersConfig))
			return false;
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		const std::string why = checkDisplay(preview, QSize(k_cx, k_cy), reactionStickerOverScene(), 30s, 40);
		EXPECT_EQ(why, "") << "the preview never showed the reaction sticker";
		return why.empty();
	}

	// Live on both canvases, each to its own key of `rtmp`, as a channel of
	// each hands them; done once both outputs send frames.
	bool startDualStream(vto::test::RtmpServer &rtmp)
	{
		VTOBasic *window = studio();
		const auto service = [&](const QString &key, const char *name) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_string(settings, "server", rtmp.url().toUtf8().constData());
			obs_data_set_string(settings, "key", key.toUtf8().constData());
			return OBSServiceAutoRelease(obs_service_create("rtmp_custom", name, settings, nullptr));
		};
		OBSServiceAutoRelease horizontal = service(dualKey, "pixels horizontal");
		OBSServiceAutoRelease vertical = service(verticalKey, "pixels vertical");
		window->SetService(horizontal);
		window->SetVerticalService(vertical);
		VTOPlatformVelto::instance()->setLiveSeq(false, 2);
		VTOPlatformVelto::instance()->setLiveSeq(true, 2);
		window->StartStreaming();
		BasicOutputHandler *handler = window->OutputHandler()->verticalHandler();
		return vto::test::waitUntil(
			[&] {
				handler = window->OutputHandler()->verticalHandler();
				return window->StreamingActive() && handler && handler->streamOutput &&
				       obs_output_get_total_frames(handler->streamOutput) > 0 && streamFramesSent() > 0;
			},
			30s);
	}

	// Two seconds of the vertical stream, a second after now, as nginx
	// recorded it.
	std::string checkVerticalStream(const vto::test::RtmpServer &rtmp)
	{
		obs_output_t *output = studio()->OutputHandler()->verticalHandler()->streamOutput;
		const int fps = framesPerSecond();
		const int from = obs_output_get_total_frames(output) + fps;
		if (!vto::test::waitUntil([&] { return obs_output_get_total_frames(output) >= from + 2 * fps; }, 20s))
			return "the vertical stream sent too few frames";
		return checkStream(rtmp, verticalKey, from, 2 * fps, QSize(k_vcx, k_vcy), verticalMainScene());
	}

	bool removeOnly(const char *type)
	{
		const QStringList names = sourcesOfType(type);
		if (names.size() != 1) {
			ADD_FAILURE() << names.size() << " sources of " << type << " in the scene";
			return false;
		}
		return removeSource(names.front().toUtf8().constData());
	}

	bool serveContent = false;
	const QString dualKey = QStringLiteral("dual");
	const QString verticalKey = QStringLiteral("vertical");
	vto::backend::Backend backend;
	std::string mainName;
	QString firstCollection;
	const QString otherProfile = QStringLiteral("Pixels Two");
	const QString streamKey = QStringLiteral("table");
};

TEST_F(ChangesTable, EveryFrameThatGoesOutAfterEachChangeShowsTheScene)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	// Dual output asks to close studio mode, a recording of an empty scene
	// whether to go on: yes to each, as the user here.
	answerAlert = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & QDialogButtonBox::Yes ? int(QDialogButtonBox::Yes) : 0;
	};

	auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	const QString main = QString::fromStdString(mainName);

	const std::vector<Row> idle = {
		{"as it starts", false, [] { return true; }, mainScene},
		{"studio mode on", false, [&] { return toggleStudioMode(true); }, mainScene},
		{"a transition to the program", false,
		 [&] { return clickNamed(studio(), "horApplyBtn") && waitEngineFrames(20); }, mainScene},
		{"studio mode off", false, [&] { return toggleStudioMode(false); }, mainScene},
		{"dual output on, with the vertical preview", false,
		 [&] {
			 return toggleDualOutput(true) && studio()->VerticalDisplay() &&
				studio()->VerticalDisplay()->isVisible();
		 },
		 mainScene},
		{"dual output off", false, [&] { return toggleDualOutput(false); }, mainScene},
		{"the scene templates opened and closed", false, [&] { return templatesWindow(); }, mainScene},
		{"the multiview opened and closed", false,
		 [&] {
			 return openAndCloseProjector([&] {
				 auto *menu = studio()->findChild<QMenu *>(QStringLiteral("menuMultiview"));
				 QAction *windowed = menu ? findAction(menu, lookup_text("Windowed")) : nullptr;
				 if (windowed)
					 windowed->trigger();
				 return windowed != nullptr;
			 });
		 },
		 mainScene},
		{"the second scene", false, [&] { return switchScene(QStringLiteral("Second")); }, secondScene},
		{"the first scene again", false, [&] { return switchScene(main); }, mainScene},
		{"a browser source added", false, [&] { return addBrowserSource(); }, pageOverScene},
		{"the browser source removed", false, [&] { return removeSource("Page"); }, mainScene},
	};
	const std::vector<Row> live = {
		{"studio mode on, live", true, [&] { return toggleStudioMode(true); }, mainScene},
		{"the program's projector opened and closed, live", true,
		 [&] {
			 return openAndCloseProjector([&] {
				 return chooseFromContextMenu(studio()->ProgramDisplay(),
							      lookup_text("StudioProgramWindow"));
			 });
		 },
		 mainScene},
		{"a transition to the program, live", true,
		 [&] { return clickNamed(studio(), "horApplyBtn") && waitEngineFrames(20); }, mainScene},
		{"studio mode off, live", true, [&] { return toggleStudioMode(false); }, mainScene},
		{"the preview's projector opened and closed, live", true,
		 [&] {
			 return openAndCloseProjector([&] {
				 return chooseFromContextMenu(preview,
							      lookup_text("Basic.MainMenu.PreviewProjector.Window"));
			 });
		 },
		 mainScene},
		{"the multiview opened and closed, live", true,
		 [&] {
			 return openAndCloseProjector([&] {
				 auto *menu = studio()->findChild<QMenu *>(QStringLiteral("menuMultiview"));
				 QAction *windowed = menu ? findAction(menu, lookup_text("Windowed")) : nullptr;
				 if (windowed)
					 windowed->trigger();
				 return windowed != nullptr;
			 });
		 },
		 mainScene},
		{"the source's projector opened and closed, live", true,
		 [&] {
			 return openAndCloseProjector([&] {
				 auto *list = studio()->findChild<SourceTree *>(QStringLiteral("sources"));
				 const std::optional<QPoint> box = list ? sourceRow(list, "Box") : std::nullopt;
				 // The row is selected first, as a right click after a left one leaves it.
				 if (box)
					 QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *box);
				 return box && chooseFromContextMenu(
						       list->viewport(),
						       lookup_text("Basic.MainMenu.SourceProjector.Window"), box);
			 });
		 },
		 mainScene},
		{"the scene's projector opened and closed, live", true,
		 [&] {
			 return openAndCloseProjector([&] {
				 QWidget *list = studio()->SceneList();
				 const std::optional<QPoint> tile = list ? sceneTile(list, main) : std::nullopt;
				 return tile && chooseFromContextMenu(list, lookup_text("SceneWindow"), tile);
			 });
		 },
		 mainScene},
		{"the scene templates opened and closed, live", true, [&] { return templatesWindow(); }, mainScene},
		{"the sticker panel opened and closed, live", true,
		 [&] { return openAndClosePanel(WindowConfigEnum::GiphyStickersConfig); }, mainScene},
		{"the music panel opened and closed, live", true,
		 [&] { return openAndClosePanel(WindowConfigEnum::BgmConfig); }, mainScene},
		{"the remote control opened and closed, live", true,
		 [&] { return openAndClosePanel(WindowConfigEnum::RemoteControlConfig); }, mainScene},
		{"the second scene, live", true, [&] { return switchScene(QStringLiteral("Second")); }, secondScene},
		{"the first scene again, live", true, [&] { return switchScene(main); }, mainScene},
		{"the drawing pen on and a stroke, live", true,
		 [&] { return clickSideBar(WindowConfigEnum::DrawPenConfig) && drawStroke(); }, mainSceneWithStroke},
		{"the drawing pen off, its drawing kept, live", true,
		 [&] { return clickSideBar(WindowConfigEnum::DrawPenConfig); }, mainSceneWithStroke},
	};
	const std::vector<Row> idleAgain = {
		{"the canvas and output resolution changed in the settings", false, [&] { return changeResolution(); },
		 mainSceneOnLargerCanvas, QSize(800, 450)},
		{"a new scene collection", false, [&] { return newSceneCollection(QStringLiteral("Pixels Empty")); },
		 emptyScene, QSize(800, 450)},
		{"the first scene collection again", false, [&] { return switchCollection(firstCollection); },
		 [] { return mainSceneAwayFromStroke(QSize(800, 450)); }, QSize(800, 450)},
		{"another profile, with a canvas of its own", false,
		 [&] { return switchProfile(otherProfile, QSize(k_cx, k_cy)); },
		 [] { return mainSceneAwayFromStroke(QSize(k_cx, k_cy)); }},
	};

	const auto run = [&](const std::vector<Row> &rows) {
		for (const Row &row : rows) {
			const bool made = row.make();
			EXPECT_TRUE(made) << "the change could not be made: " << row.change;
			if (!made)
				continue;
			checkRow(row, rtmp);
			if (HasFatalFailure())
				return;
		}
	};
	run(idle);
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(startStream(rtmp, streamKey));
	run(live);
	ASSERT_FALSE(HasFatalFailure());
	stopStream();
	run(idleAgain);
}

// More changes, in a studio of their own that the local back end serves:
// studio mode left without a transition, and the stickers.
class ChangesTableMore : public ChangesTable {
protected:
	ChangesTableMore() { serveContent = true; }
};

TEST_F(ChangesTableMore, EveryFrameThatGoesOutAfterEachFurtherChangeShowsTheScene)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	answerAlert = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & QDialogButtonBox::Yes ? int(QDialogButtonBox::Yes) : 0;
	};

	const std::vector<Row> idle = {
		{"studio mode on", false, [&] { return toggleStudioMode(true); }, mainScene},
		{"studio mode off, no transition in between", false, [&] { return toggleStudioMode(false); },
		 mainScene},
		{"a GIF sticker added", false, [&] { return addGifSticker(); }, gifStickerOverScene, QSize(k_cx, k_cy),
		 40},
		{"the GIF sticker removed", false, [&] { return removeOnly("velto_sticker_source"); }, mainScene},
		{"a reaction sticker added", false, [&] { return addReactionSticker(); }, reactionStickerOverScene,
		 QSize(k_cx, k_cy), 40},
		{"the reaction sticker removed", false, [&] { return removeOnly("velto_sticker_reaction"); },
		 mainScene},
	};
	const std::vector<Row> live = {
		{"studio mode on, live", true, [&] { return toggleStudioMode(true); }, mainScene},
		{"studio mode off, no transition in between, live", true, [&] { return toggleStudioMode(false); },
		 mainScene},
		{"a GIF sticker added, live", true, [&] { return addGifSticker(); }, gifStickerOverScene,
		 QSize(k_cx, k_cy), 40},
		{"the GIF sticker removed, live", true, [&] { return removeOnly("velto_sticker_source"); }, mainScene},
	};
	const auto run = [&](const std::vector<Row> &rows) {
		for (const Row &row : rows) {
			const bool made = row.make();
			EXPECT_TRUE(made) << "the change could not be made: " << row.change;
			if (!made)
				continue;
			checkRow(row, rtmp);
			if (HasFatalFailure())
				return;
		}
	};
	run(idle);
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(startStream(rtmp, streamKey));
	run(live);
	ASSERT_FALSE(HasFatalFailure());
	stopStream();

	// Dual output and live on both canvases: the vertical stream shows the
	// vertical scene (the studio records the horizontal canvas alone), and
	// the horizontal one the scene.
	ASSERT_TRUE(toggleDualOutput(true)) << "dual output on";
	ASSERT_TRUE(startDualStream(rtmp)) << "live on both canvases";
	EXPECT_EQ(checkVerticalStream(rtmp), "") << "dual output, live: the vertical stream";
	const int fps = framesPerSecond();
	const int from = streamFramesSent() + fps;
	ASSERT_TRUE(vto::test::waitUntil([&] { return streamFramesSent() >= from + 2 * fps; }, 20s));
	EXPECT_EQ(checkStream(rtmp, dualKey, from, 2 * fps, QSize(k_cx, k_cy), mainScene()), "")
		<< "dual output, live: the horizontal stream";
	EXPECT_EQ(checkDisplay(studio()->VerticalDisplay(), QSize(k_vcx, k_vcy), verticalMainScene()), "")
		<< "dual output, live: the vertical preview";
	stopStream();
}

// The rest of what a user does while a scene goes out, in a studio of its
// own: the replay buffer turned on in the settings and saved, a text-motion
// source added and deleted, a scene template applied.
class ChangesTableLast : public ChangesTable {
protected:
	ChangesTableLast() { serveContent = true; }
	void TearDown() override
	{
		// As the studio's quit does before the engine ends: the applied
		// template's FreeType texts destroyed after their module's unload
		// crashed the case's end in FT_Done_Face.
		if (VTOBasic *window = studio(); window && obs_initialized()) {
			if (window->ReplayBufferActive())
				stopReplayBuffer();
			window->ClearSceneData();
		}
		ChangesTable::TearDown();
	}

	// Settings, Output, the replay buffer's box ticked and OK, as a user
	// turns it on; done once the outputs have one.
	bool turnOnReplayBuffer()
	{
		QTimer::singleShot(0, studio(), [this] { studio()->showSettingView(QString(), QString()); });
		std::string state;
		bool offered = false;
		QElapsedTimer waited;
		waited.start();
		const bool ran = runScript(
			{{"the replay buffer's box on the output page",
			  [&] {
				  QWidget *dialog = visibleWindowNamed("OBSBasicSettings");
				  auto *pages = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("listWidget"))
						       : nullptr;
				  auto *box = dialog ? dialog->findChild<QGroupBox *>(QStringLiteral("simpleReplayBuf"))
						     : nullptr;
				  if (!pages || !box)
					  return false;
				  if (!choosePage(pages, "Basic.Settings.Output"))
					  return false;
				  state = std::string("shown ") + (box->isVisible() ? "yes" : "no") + ", enabled " +
					  (box->isEnabled() ? "yes" : "no") + ", checked " +
					  (box->isChecked() ? "yes" : "no") + ", video active " +
					  (obs_video_active() ? "yes" : "no");
				  for (QWidget *w = box; w && w != dialog; w = w->parentWidget())
					  if (w->isHidden())
						  state += " hidden:" + w->objectName().toStdString() + "(" +
							   w->metaObject()->className() + ")";
				  if (auto *mode = dialog->findChild<QComboBox *>(QStringLiteral("outputMode")))
					  state += " mode " + std::to_string(mode->currentIndex());
				  // Inside the dialog's own loop the script's bound cannot end it.
				  if (!box->isVisible() || !box->isEnabled()) {
					  if (waited.elapsed() < 10000)
						  return false;
					  qobject_cast<QDialog *>(dialog)->reject();
					  return true;
				  }
				  offered = true;
				  if (!box->isChecked())
					  box->setChecked(true);
				  auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
				  clickLater(buttons->button(QDialogButtonBox::Ok));
				  return true;
			  }},
			 {"the settings closed", [] { return !visibleWindowNamed("OBSBasicSettings"); }},
			 {"the outputs' replay buffer",
			  [&] {
				  if (!offered)
					  return true;
				  BasicOutputHandler *handler = studio()->OutputHandler()->horizontalHandler();
				  return handler && handler->replayBuffer;
			  }}},
			30s);
		EXPECT_TRUE(ran && offered) << "the replay buffer's box: " << state;
		return ran && offered;
	}

	// The key bound to a hotkey, pressed and let go as libobs hears it.
	static void pressKey(obs_key_t key)
	{
		obs_key_combination_t combination = {};
		combination.key = key;
		obs_hotkey_inject_event(combination, true);
		obs_hotkey_inject_event(combination, false);
	}

	bool startReplayBuffer()
	{
		if (studio()->ReplayBufferActive())
			return true;
		pressKey(k_startReplayKey);
		return vto::test::waitUntil([this] { return studio()->ReplayBufferActive(); }, 20s);
	}

	// The save key once the buffer holds `seconds` of frames; the saved
	// file, or empty.
	QString saveReplay(int seconds)
	{
		obs_output_t *replay = studio()->OutputHandler()->horizontalHandler()->replayBuffer;
		const int until = obs_output_get_total_frames(replay) + seconds * framesPerSecond();
		if (!vto::test::waitUntil([&] { return obs_output_get_total_frames(replay) >= until; }, 30s)) {
			ADD_FAILURE() << "the replay buffer took " << obs_output_get_total_frames(replay)
				      << " frames; active " << studio()->ReplayBufferActive() << ", output active "
				      << obs_output_active(replay) << loggedAbout("replay") << loggedAbout("output");
			return {};
		}
		// The studio takes the file's name once the output says it is written.
		const std::string before = studio()->LastReplayPath();
		QString saved;
		pressKey(k_saveReplayKey);
		vto::test::waitUntil(
			[&] {
				const std::string now = studio()->LastReplayPath();
				saved = now != before ? QString::fromStdString(now) : QString();
				return !saved.isEmpty() && QFileInfo(saved).size() > 0;
			},
			30s);
		EXPECT_FALSE(saved.isEmpty()) << "the replay buffer never said it saved";
		return saved;
	}

	bool stopReplayBuffer()
	{
		studio()->StopReplayBuffer();
		return vto::test::waitUntil([this] { return !studio()->ReplayBufferActive(); }, 20s);
	}

	// Sources "+", Text motion, its name and the served templates' page OK'd,
	// as a user adds one; done once the preview shows it over the scene.
	bool addTextMotion()
	{
		if (!addSourceThroughDialogs(QStringLiteral("velto_text_motion_source"), QStringLiteral("Motion")))
			return false;
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		obs_sceneitem_t *item = scene ? obs_scene_find_source(scene, "Motion") : nullptr;
		if (!item) {
			ADD_FAILURE() << "no text motion in the scene";
			return false;
		}
		// Where libobs puts it on the canvas, once it has its size.
		if (!vto::test::waitUntil(
			    [&] {
				    matrix4 box;
				    obs_sceneitem_get_box_transform(item, &box);
				    motionBox = QRect(int(box.t.x), int(box.t.y), int(box.x.x), int(box.y.y));
				    return motionBox.width() > 16 && motionBox.height() > 16;
			    },
			    15s)) {
			ADD_FAILURE() << "the text motion never took a size";
			return false;
		}
		// Its page draws something of its own where it lies.
		auto *preview = studio()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		const QRectF shown = fittedCanvas(preview->size(), QSize(k_cx, k_cy), 10);
		const QList<Expected> under = mapped(
			inset(sceneUnder(motionBox.intersected(QRect(0, 0, k_cx, k_cy))), 2), QSize(k_cx, k_cy), shown);
		const bool drawn = vto::test::waitUntil(
			[&] {
				if (VTOMainView *main = frame())
					main->raise();
				return !vto::test::mismatch(vto::test::grabOnScreen(preview), under, 16).empty();
			},
			30s);
		EXPECT_TRUE(drawn) << "the preview shows the scene unchanged where the text motion lies";
		return drawn;
	}

	// The main scene's colours within `area` of the canvas.
	static QList<Expected> sceneUnder(const QRect &area)
	{
		QList<Expected> parts;
		const QRect backdrop(0, 0, k_cx, k_cy);
		for (const QRect &part : QList<QRect>{area.intersected(k_box)})
			if (!part.isEmpty())
				parts.append({part, k_blue});
		// The backdrop's share: the area less the box, in up to four bands.
		const QRect box = k_box.intersected(area);
		const QRect inside = area.intersected(backdrop);
		if (box.isEmpty()) {
			parts.append({inside, k_backdrop});
			return parts;
		}
		for (const QRect &band :
		     {QRect(inside.left(), inside.top(), inside.width(), box.top() - inside.top()),
		      QRect(inside.left(), box.bottom() + 1, inside.width(), inside.bottom() - box.bottom()),
		      QRect(inside.left(), box.top(), box.left() - inside.left(), box.height()),
		      QRect(box.right() + 1, box.top(), inside.right() - box.right(), box.height())})
			if (band.width() > 0 && band.height() > 0)
				parts.append({band, k_backdrop});
		return parts;
	}

	// The main scene where the text motion is not: its box and a margin for
	// the encoder's smoothing at its edges left out.
	QList<Expected> mainSceneBesideMotion() const
	{
		const QRect keepOut = motionBox.adjusted(-8, -8, 8, 8);
		QList<Expected> look;
		for (const Expected &area : mainScene()) {
			const QRect a = area.area;
			if (!a.intersects(keepOut)) {
				look.append(area);
				continue;
			}
			for (const QRect &band :
			     {QRect(a.left(), a.top(), a.width(), keepOut.top() - a.top()),
			      QRect(a.left(), keepOut.bottom() + 1, a.width(), a.bottom() - keepOut.bottom()),
			      QRect(a.left(), a.top(), keepOut.left() - a.left(), a.height()),
			      QRect(keepOut.right() + 1, a.top(), a.right() - keepOut.right(), a.height())})
				if (band.width() >= 4 && band.height() >= 4)
					look.append({band, area.colour});
		}
		return look;
	}

	QRect motionBox;

	// The side bar's Scene templates, the served template of this title
	// installed from its tile's strip, the window closed; done once its first
	// scene is the one on the canvas. What it must look like is the engine's
	// own render of that scene, read in its still parts.
	bool applyTemplate(const QString &title)
	{
		if (!clickSideBar(WindowConfigEnum::SceneTemplateConfig))
			return false;
		VTOSceneTemplateContainer *view = nullptr;
		const QString before =
			QString::fromUtf8(config_get_string(app->GlobalConfig(), "Basic", "SceneCollection"));
		// The served list settles tile by tile, and a tile takes another
		// template as the list fills: the click goes only to a tile that
		// still shows this template once the list stands still.
		const auto clicked = std::make_shared<bool>(false);
		const bool found = vto::test::waitUntil(
			[&] {
				view = visibleWindow<VTOSceneTemplateContainer>();
				if (!view || !templateTilesStandStill(view->mainScene()))
					return false;
				VTOSceneTemplateMainSceneItem *tile = nullptr;
				for (VTOSceneTemplateMainSceneItem *each : view->mainScene()->tiles())
					if (each->item().title() == title && each->isVisible())
						tile = each;
				if (!tile)
					return false;
				// Resting on the tile shows its install strip.
				QCursor::setPos(tile->mapToGlobal(tile->rect().center()));
				tile->checkEnter();
				if (!vto::test::waitUntil([&] { return tile->installView()->isVisibleTo(tile); }, 10s))
					return false;
				// Checked in the turn that clicks: a fill queued before it may
				// still give the tile another template.
				const auto ran = std::make_shared<bool>(false);
				QTimer::singleShot(0, tile, [tile, title, ran, clicked] {
					*ran = true;
					if (tile->isVisible() && tile->item().title() == title &&
					    tile->installView()->isVisibleTo(tile)) {
						*clicked = true;
						QTest::mouseClick(tile->installView()->installButton(), Qt::LeftButton);
					}
				});
				return vto::test::waitUntil([&] { return *ran; }, 10s) && *clicked;
			},
			30s);
		if (!found) {
			ADD_FAILURE() << "no " << title.toStdString() << " among the served templates";
			return false;
		}
		if (!vto::test::waitUntil(
			    [&] {
				    const char *now =
					    config_get_string(app->GlobalConfig(), "Basic", "SceneCollection");
				    OBSSceneAutoRelease scene = studio()->GetCurrentScene();
				    return now && before != now && scene && !studio()->IsSaveDeferred();
			    },
			    30s)) {
			std::string said;
			for (const vto::alerts::AlertRequest &alert : alerts)
				said += " \"" + alert.message.toStdString() + "\"";
			ADD_FAILURE() << "the template's collection never loaded; alerts:" << said;
			return false;
		}
		if (!clickNamed(view, "closeButton") || !vto::test::waitUntil([&] { return !view->isVisible(); }, 5s))
			return false;
		if (!waitEngineFrames(10))
			return false;
		// A template of the canvas's shape keeps the canvas.
		EXPECT_EQ(canvasSize(), QSize(k_cx, k_cy));
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		const QImage render = vto::test::renderSource(obs_scene_get_source(scene), k_cx, k_cy);
		templateLook.clear();
		for (const QRect &still : k_templateStills) {
			const QImage part =
				render.copy(still).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
			templateLook.append({still, part.pixelColor(0, 0)});
		}
		// The render is of this scene, not of an empty canvas.
		EXPECT_NE(templateLook.front().colour, k_black) << "the engine drew nothing of the template";
		return !render.isNull();
	}

	// Parts of the applied template's first scene that do not move (its
	// bubbles play over the card's lower half), in canvas pixels: the backdrop
	// between the plant and the circle, the card's strip under its title, and
	// the circle at the top left.
	static inline const QList<QRect> k_templateStills = {QRect(260, 292, 180, 50), QRect(180, 152, 280, 28),
							     QRect(24, 20, 56, 50)};
	QList<Expected> templateLook;

	static constexpr obs_key_t k_startReplayKey = OBS_KEY_F5;
	static constexpr obs_key_t k_saveReplayKey = OBS_KEY_F6;

	std::string extraProfile() const override
	{
		return "[Hotkeys]\nVTOBasic.StartReplayBuffer={\"bindings\":[{\"key\":\"OBS_KEY_F5\"}]}\n"
		       "ReplayBuffer={\"ReplayBuffer.Save\":[{\"key\":\"OBS_KEY_F6\"}]}\n";
	}
};

TEST_F(ChangesTableLast, EveryFrameThatGoesOutAfterTheLastChangesShowsTheScene)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	answerAlert = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & QDialogButtonBox::Yes ? int(QDialogButtonBox::Yes) : 0;
	};
	const QSize canvas(k_cx, k_cy);
	const QString k_template = QStringLiteral("Pastel Desk");
	// The saved replay: the buffer's last seconds, every frame the scene.
	// The saved replay's last two seconds, those since the buffer started:
	// while live it shares the stream's encoder and keeps what that encoded
	// before, from its first frames on, which the stream's own check leaves
	// a second's leeway.
	const auto replaySaved = [&](const char *when) {
		const QString saved = saveReplay(2);
		const int count = 2 * framesPerSecond();
		QList<QImage> frames = saved.isEmpty() ? QList<QImage>() : vto::test::decodeFrames(saved);
		EXPECT_GE(frames.size(), count) << "the replay buffer's file, " << when;
		frames = frames.mid(std::max<qsizetype>(0, frames.size() - count));
		const QSize size = frames.isEmpty() ? canvas : frames.front().size();
		EXPECT_EQ(vto::test::firstMismatch(frames,
						   mapped(mainScene(), canvas, QRectF(QPointF(0, 0), QSizeF(size)))),
			  "")
			<< "the replay buffer's file, " << when;
		return !saved.isEmpty();
	};

	// A live's or recording's end stops the replay buffer, as the studio
	// does on purpose: each row starts it again, as a user then does.
	const std::vector<Row> idle = {
		{"the replay buffer turned on in the settings, started and saved", false,
		 [&] { return turnOnReplayBuffer() && startReplayBuffer() && replaySaved("idle"); }, mainScene},
		{"a text motion added through its dialog", false, [&] { return addTextMotion(); },
		 [&] { return mainSceneBesideMotion(); }},
		{"the text motion deleted", false, [&] { return removeSource("Motion"); }, mainScene},
	};
	const std::vector<Row> live = {
		{"the replay buffer started and saved, live", true,
		 [&] { return startReplayBuffer() && replaySaved("live"); }, mainScene},
		{"a text motion added through its dialog, live", true, [&] { return addTextMotion(); },
		 [&] { return mainSceneBesideMotion(); }},
		{"the text motion deleted, live", true, [&] { return removeSource("Motion"); }, mainScene},
		// Last: the stream goes on with a collection of its own.
		{"a scene template applied, live", true, [&] { return applyTemplate(k_template); },
		 [&] { return templateLook; }},
	};
	// Once the live has ended: a collection of its own.
	const std::vector<Row> idleAgain = {
		{"a scene template applied", false, [&] { return applyTemplate(k_template); },
		 [&] { return templateLook; }},
	};
	const auto run = [&](const std::vector<Row> &rows) {
		for (const Row &row : rows) {
			const bool made = row.make();
			EXPECT_TRUE(made) << "the change could not be made: " << row.change;
			if (!made)
				continue;
			checkRow(row, rtmp);
			if (HasFatalFailure())
				return;
		}
	};
	run(idle);
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(startStream(rtmp, streamKey));
	run(live);
	ASSERT_FALSE(HasFatalFailure());
	stopStream();
	if (studio()->ReplayBufferActive()) {
		EXPECT_TRUE(stopReplayBuffer());
	}
	run(idleAgain);
}

} // namespace
} // namespace output_pixels
