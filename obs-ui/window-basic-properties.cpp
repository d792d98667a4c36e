/*
 * Runs the dialog that edits one source's settings live, below a preview drawn on the graphics
 * thread. The constructor copies the settings into oldSettings and gives the live ones to the
 * properties view; OK makes an undo entry from the two, while Cancel and Discard put the copy
 * back. A draw callback touches its dialog only while the dialog's address is in g_drawing, and
 * holds g_draw_mutex for the whole draw. Closing and destruction both take the callbacks off
 * before the sources are released. The edit session and the showing and active counts begun while
 * building the dialog are ended in the destructor.
 */
#include "window-basic-properties.hpp"
#include "app-access.hpp"

#include "app-access.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "picture-guard.hpp"
#include "platform-helpers.hpp"
#include "properties-view-maker.hpp"
#include "qt-display.hpp"
#include "shortcut-filter.hpp"
#include "source-problems.hpp"
#include "window-basic-main.hpp"

#include "main/VTOGetPropertiesThread.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/text-motion-template.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <obs-compat/obs-compat.h>

#include <graphics/matrix4.h>

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>

#include <mutex>
#include <set>
#include <string_view>

namespace {

constexpr const char *k_module = "main/property";

// Only the pointer is kept, so a test's configuration has to outlive its use here. Null means the
// application's own.
config_t *g_test_config = nullptr;

// A test's own configuration stands in for the application's.
config_t *properties_config()
{
	return g_test_config ? g_test_config : global_config();
}

// Dialogs whose draw callbacks are on their display. A callback that finds
// its dialog missing here was called after its removal.
std::mutex g_draw_mutex;
// Addresses serve as keys only: a callback looks its data pointer up here before it reads anything
// through it. Guarded by g_draw_mutex.
std::set<const void *> g_drawing;
std::atomic<int> g_calls_after_removal{0};
// Raised by the destructor when a dialog is still in g_drawing as it is about to release its
// sources.
std::atomic<int> g_released_while_drawing{0};

// Adds the letter as a text item whose bounds are the whole canvas. Inner scaling enlarges the
// text until it meets the first canvas edge and keeps its proportions, so the font size sets how
// sharp the letter is rather than how large it appears.
void preview_label(obs_scene_t *scene, const char *letter, uint32_t cx, uint32_t cy)
{
	OBSDataAutoRelease settings = obs_data_create();
	const std::string text = std::string(" ") + letter + " ";
	obs_data_set_string(settings, "text", text.c_str());
	obs_data_set_bool(settings, "outline", false);
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_string(font, "face", "Arial");
	obs_data_set_int(font, "flags", 1);
	// The glyph size follows the canvas height up to 300: a 720 high canvas gives 300, a 200 high
	// one gives 200.
	obs_data_set_int(font, "size", std::min<uint32_t>(cy, 300));
	obs_data_set_obj(settings, "font", font);
	// The engine's text source on this system; its older id carries the
	// same settings.
	OBSSourceAutoRelease label = obs_source_create_private("text_ft2_source_v2", letter, settings);
	// The scene item holds its own reference to the label, so the local one may go at the end of
	// this function. The returned item belongs to the scene and is not released here.
	obs_sceneitem_t *item = obs_scene_add(scene, label);
	vec2 bounds;
	vec2_set(&bounds, float(cx), float(cy));
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_SCALE_INNER);
	obs_sceneitem_set_bounds(item, &bounds);
}

void transition_preview_scene(obs_source_t *sceneSource, const char *letter, uint32_t color)
{
	obs_scene_t *scene = obs_scene_from_source(sceneSource);
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	// Without running video the structure stays zeroed, and the scene falls back to 1280x720 so
	// that neither the background nor the bounds are empty.
	const uint32_t cx = ovi.base_width ? ovi.base_width : 1280;
	const uint32_t cy = ovi.base_height ? ovi.base_height : 720;
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "width", cx);
	obs_data_set_int(settings, "height", cy);
	obs_data_set_int(settings, "color", color);
	OBSSourceAutoRelease background = obs_source_create_private("color_source", "background", settings);
	// Added before the label: later items are drawn over earlier ones, so the other order would
	// hide the letter behind the colour.
	obs_scene_add(scene, background);
	preview_label(scene, letter, cx, cy);
}

} // namespace

void OBSBasicProperties::SetGlobalConfigForTests(config_t *config)
{
	g_test_config = config;
}

config_t *OBSBasicProperties::DialogGlobalConfig()
{
	return properties_config();
}

int OBSBasicProperties::DrawCallsAfterRemoval()
{
	return g_calls_after_removal.load();
}

int OBSBasicProperties::SourcesReleasedWhileDrawing()
{
	return g_released_while_drawing.load();
}

OBSBasicProperties::OBSBasicProperties(QWidget *parent, OBSSource source_)
	: OBSBasicProperties(parent, std::move(source_), false)
{
}

// With rowsLater set the form is complete but has no property rows until the caller runs
// LoadRows(). The parent may be any widget: main is null unless it is an OBSBasic, and the code
// using main checks for that.
OBSBasicProperties::OBSBasicProperties(QWidget *parent, OBSSource source_, bool rowsLater)
	: VTODialogView(parent), main(qobject_cast<OBSBasic *>(parent)), source(source_),
	  removeSignal(obs_source_get_signal_handler(source), "remove", OBSBasicProperties::OnSourceRemoved, this),
	  renameSignal(obs_source_get_signal_handler(source), "rename", OBSBasicProperties::OnSourceRenamed, this),
	  oldSettings(obs_data_create())
{
	// Comes first because the lines below use the button box, the preview and the frames it
	// creates.
	BuildForm();

	config_t *config = properties_config();
	const int cx = config ? int(config_get_int(config, "PropertiesWindow", "cx")) : 0;
	const int cy = config ? int(config_get_int(config, "PropertiesWindow", "cy")) : 0;
	const uint32_t type = obs_source_get_type(source);
	sourceId = obs_source_get_id(source) ? obs_source_get_id(source) : "";

	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
		ok->setDefault(true);
	// Both stored sides must exceed 400, otherwise BuildForm's 720x580 stays. A stored 900x400 is
	// ignored as a whole, as are the zeros of a missing configuration.
	if (cx > 400 && cy > 400) {
		resize(cx, cy);
		storedSizeUsed = true;
	}

	// Opens an edit session on the source. The destructor closes it and passes editCommitted,
	// which tells whether the changes were kept.
	vto_source_properties_edit_start(source);
	// A lens source's settings change once its properties arrive from the getter
	// thread; the snapshot follows, so Cancel and the close question compare with those.
	if (sourceId == "velto_lens" || sourceId == "velto_lens_mobile")
		connect(VTOGetPropertiesThread::instance(), &VTOGetPropertiesThread::OnProperties, this,
			[this](const PropertiesParam_t &) { RefreshLensOldSettings(); });

	// This is a counted reference to the live settings, not a copy. Applying it to the separate
	// oldSettings object makes the snapshot that later edits leave alone.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_apply(oldSettings, settings);

	const bool drawable = type == OBS_SOURCE_TYPE_INPUT || type == OBS_SOURCE_TYPE_SCENE;
	const bool backgroundTemplate = sourceId == "velto_background_template_source";
	PropertiesViewOptions options;
	options.showFiltersButton = drawable && !backgroundTemplate;
	options.originalPressed = true;
	// The rows are left to LoadRows(), so the view can be put in its final place first.
	options.loadNow = false;
	view = make_properties_view(
		settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
		[](void *object) { return obs_source_properties(static_cast<obs_source_t *>(object)); }, nullptr,
		[](void *object, obs_data_t *data) { obs_source_update(static_cast<obs_source_t *>(object), data); },
		options);
	// The graphics thread needs the template number to place the preview, so it is mirrored into
	// an atomic. The direct call sets the first value, since Changed only reports later edits.
	if (sourceId == "velto_chatv2_source") {
		const auto follow = [this] {
			chatTemplateShown = obs_data_get_int(view->GetSettings(), "Chat.Template.List");
		};
		follow();
		connect(view, &OBSPropertiesView::Changed, this, follow);
	}
	// Placed before it has rows: moved under the window's sheets later,
	// every row would be styled again.
	view->setParent(propertiesFrame);
	view->setMouseTracking(true);
	view->setCursor(Qt::ArrowCursor);
	view->verticalScrollBar()->setObjectName(QStringLiteral("PropertiesViewVScrollBar"));
	// The engine's text source here is FreeType's; its width rule is the one
	// of the text source it stands in for.
	const char *unversioned = obs_source_get_unversioned_id(source);
	limitRowsWidth = sourceId == "text_gdiplus" || (unversioned && strcmp(unversioned, "text_ft2_source") == 0);
	if (backgroundTemplate)
		view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

	const bool topMargin =
		sourceId == "velto_mobile" || sourceId == "velto_chat_source" || sourceId == "velto_bgm_source";
	propertiesLayout->setContentsMargins(15, topMargin ? 10 : 0, 6, 0);
	problemLabel = new QLabel(propertiesFrame);
	problemLabel->setObjectName(QStringLiteral("sourceProblemLabel"));
	problemLabel->setWordWrap(true);
	problemLabel->hide();
	propertiesLayout->addWidget(problemLabel);
	propertiesLayout->addWidget(view);
	RefreshProblem();
	// The signal names a source by its address as a number. It is only compared, never turned back
	// into a pointer, so a report about another source, even one already gone, does no harm.
	connect(PictureGuard::instance(), &PictureGuard::sourceUpdated, this, [this](quintptr updated) {
		if (quintptr(source.Get()) == updated)
			RefreshProblem();
	});
	windowSplitter->setStretchFactor(1, 1);
	windowSplitter->setObjectName(QStringLiteral("propertyWindowSplitter"));

	if (!rowsLater)
		LoadRows();

	view->show();
	installEventFilter(CreateShortcutFilter(parent));

	setWindowTitle(lookup_text("Basic.PropertiesWindow").arg(QString::fromUtf8(obs_source_get_name(source))));
	// Counts the dialog as a viewer, so the source runs as shown even when no scene displays it.
	// The destructor takes the count back.
	obs_source_inc_showing(source);
	// Connected only once the view exists, because the handler goes straight through the view
	// pointer.
	updatePropertiesSignal.Connect(obs_source_get_signal_handler(source), "update_properties",
				       OBSBasicProperties::OnUpdateProperties, this);

	// The callback is attached when the display reports itself created, as there is nothing to
	// attach to earlier. drawCallbacksAdded keeps a repeated DisplayCreated from adding it twice.
	auto addDrawCallback = [this](void (*draw)(void *, uint32_t, uint32_t)) {
		connect(preview, &OBSQTDisplay::DisplayCreated, this, [this, draw](OBSQTDisplay *display) {
			if (drawCallbacksAdded || !display->GetDisplay())
				return;
			{
				// The entry must be in place before the callback is added, or a first frame would
				// count as a call after removal. The lock ends with this block because adding
				// takes the display's callback lock, which the graphics thread already holds when
				// it waits for g_draw_mutex.
				std::lock_guard lock(g_draw_mutex);
				g_drawing.insert(this);
			}
			drawCallbacksAdded = true;
			obs_display_add_draw_callback(display->GetDisplay(), draw, this);
		});
	};
	// Only inputs and scenes with video are drawn directly. A transition gets its own A/B preview,
	// and the rest, such as an audio-only input or a filter, show no preview at all.
	if ((obs_source_get_output_flags(source) & OBS_SOURCE_VIDEO) && drawable) {
		preview->show();
		addDrawCallback(OBSBasicProperties::RenderSourcePreview);
	} else if (type == OBS_SOURCE_TYPE_TRANSITION) {
		CreateTransitionPreview();
		preview->show();
		addDrawCallback(OBSBasicProperties::RenderTransitionPreview);
	} else {
		preview->hide();
	}
	// Stored here so that the draw callback need not ask the widget from the graphics thread;
	// paintEvent() keeps it current.
	pixelRatio = devicePixelRatioF();
}

void OBSBasicProperties::RefreshProblem()
{
	const QString problem = source_problem(source);
	problemLabel->setText(problem);
	problemLabel->setVisible(!problem.isEmpty());
}

// Does its work once and returns on later calls, so the PropertiesRefreshed connection below is
// never doubled, which would give two buttons for one refresh.
void OBSBasicProperties::LoadRows()
{
	if (rowsLoaded)
		return;
	rowsLoaded = true;
	view->LoadRows();
	// From the first turn on: at construction the view has no width yet.
	if (limitRowsWidth)
		view->SetLimitContainerWidth(true);
	// The transition's button comes with the form's turn, not with these rows.
	if (obs_source_get_type(source) == OBS_SOURCE_TYPE_TRANSITION)
		connect(view, &OBSPropertiesView::PropertiesRefreshed, this, &OBSBasicProperties::AddPreviewButton);
}

// Builds the widgets in code: the preview frame above the properties frame in a vertical splitter,
// then a line and the button row. The properties frame stays empty here; the constructor fills it.
void OBSBasicProperties::BuildForm()
{
	QWidget *form = content() ? content() : this;
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("OBSBasicProperties"));
	// The default size, which the constructor replaces when a usable one is stored.
	form->resize(720, 580);
	form->setProperty("sizeGripEnabled", true);

	verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	windowSplitter = new QSplitter(Qt::Vertical, form);
	windowSplitter->setObjectName(QStringLiteral("windowSplitter"));
	windowSplitter->setMinimumSize(0, 400);
	windowSplitter->setChildrenCollapsible(false);

	previewFrame = new QFrame(windowSplitter);
	previewFrame->setObjectName(QStringLiteral("previewFrame"));
	QSizePolicy frameSizing(QSizePolicy::Preferred, QSizePolicy::Expanding);
	frameSizing.setVerticalStretch(1);
	previewFrame->setSizePolicy(frameSizing);
	previewFrame->setFrameShape(QFrame::NoFrame);
	previewFrame->setFrameShadow(QFrame::Plain);
	previewLayout = new QVBoxLayout(previewFrame);
	previewLayout->setObjectName(QStringLiteral("verticalLayout_7"));
	previewLayout->setSpacing(0);
	previewLayout->setContentsMargins(0, 0, 0, 0);
	preview = new OBSQTDisplay(previewFrame);
	preview->setObjectName(QStringLiteral("preview"));
	QSizePolicy previewSizing(QSizePolicy::Expanding, QSizePolicy::Expanding);
	previewSizing.setVerticalStretch(1);
	preview->setSizePolicy(previewSizing);
	preview->setMinimumSize(20, 150);
	previewLayout->addWidget(preview);

	propertiesFrame = new QFrame(windowSplitter);
	propertiesFrame->setObjectName(QStringLiteral("propertiesFrame"));
	propertiesFrame->setSizePolicy(frameSizing);
	propertiesFrame->setFrameShape(QFrame::NoFrame);
	propertiesFrame->setFrameShadow(QFrame::Plain);
	propertiesLayout = new QVBoxLayout(propertiesFrame);
	propertiesLayout->setObjectName(QStringLiteral("propertiesLayout"));
	propertiesLayout->setContentsMargins(10, 0, 0, 0);
	windowSplitter->addWidget(previewFrame);
	windowSplitter->addWidget(propertiesFrame);
	// The button box grows too (its spacer expands): without a stretch of
	// its own the splitter lost half the window to the space under the buttons.
	verticalLayout->addWidget(windowSplitter, 1);

	auto *bottomLine = new QWidget(form);
	bottomLine->setObjectName(QStringLiteral("bottomLineWidget"));
	verticalLayout->addWidget(bottomLine);

	buttonboxWidget = new QWidget(form);
	buttonboxWidget->setObjectName(QStringLiteral("buttonboxWidget"));
	buttonboxWidget->setStyleSheet(QString());
	buttonboxWidget->setProperty("useFor", QStringLiteral("BasicProperties"));
	auto *buttonLayout = new QVBoxLayout(buttonboxWidget);
	buttonLayout->setObjectName(QStringLiteral("verticalLayout_2"));
	buttonLayout->setSpacing(0);
	buttonLayout->setContentsMargins(0, 0, 0, 0);
	auto *placeholder = new QWidget(buttonboxWidget);
	placeholder->setObjectName(QStringLiteral("placholderWidget"));
	buttonLayout->addWidget(placeholder);
	buttonBox = new VTODialogButtonBox(
		QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, buttonboxWidget);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	buttonLayout->addWidget(buttonBox);
	buttonLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	verticalLayout->addWidget(buttonboxWidget);

	// Connects on_buttonBox_clicked through the object name "buttonBox", so it has to run after
	// the names are set. Renaming the box or the slot would leave the buttons without effect and
	// without a compile error.
	QMetaObject::connectSlotsByName(this);
}

// Prepares two labelled scenes and a private clone of the transition. The preview plays on the
// clone, so trying it out never starts the real transition.
void OBSBasicProperties::CreateTransitionPreview()
{
	sourceA = obs_source_create_private("scene", "sourceA", nullptr);
	sourceB = obs_source_create_private("scene", "sourceB", nullptr);
	transition_preview_scene(sourceA, "A", 0xFFB26F52);
	transition_preview_scene(sourceB, "B", 0xFF6FB252);

	OBSDataAutoRelease settings = obs_source_get_settings(source);
	sourceClone = obs_source_create_private(obs_source_get_id(source), "clone", settings);
	// Marks the clone active so that it runs although no output shows it; the destructor undoes
	// this.
	obs_source_inc_active(sourceClone);
	obs_transition_set(sourceClone, sourceA);

	// An edit goes to the clone too and puts it back to rest on scene A. With direction true
	// again, the next play runs from A to B with the new settings.
	connect(view, &OBSPropertiesView::Changed, this, [this] {
		OBSDataAutoRelease current = obs_source_get_settings(source);
		obs_source_update(sourceClone, current);
		obs_transition_clear(sourceClone);
		obs_transition_set(sourceClone, sourceA);
		obs_transition_force_stop(sourceClone);
		direction = true;
	});
}

// Scales the source to the largest size that fits the display and centres it. A 1600x800 source in
// a 1000x400 display gets scale 0.5, size 800x400 and position 100,0; in an 800x600 display it has
// the same size at 0,100.
OBSBasicProperties::Placement OBSBasicProperties::FitAndCenter(uint32_t sourceCX, uint32_t sourceCY, uint32_t cx,
							       uint32_t cy)
{
	// A source may report a zero size, for instance before its first frame; one pixel avoids
	// dividing by zero.
	sourceCX = std::max(sourceCX, 1u);
	sourceCY = std::max(sourceCY, 1u);
	const double windowAspect = double(cx) / double(cy);
	const double sourceAspect = double(sourceCX) / double(sourceCY);
	float scale;
	int newCX, newCY;
	// A display wider than the source is limited by its height and leaves room at the sides.
	// Otherwise the width limits, with room above and below.
	if (windowAspect > sourceAspect) {
		scale = float(cy) / float(sourceCY);
		newCX = int(double(cy) * sourceAspect);
		newCY = int(cy);
	} else {
		scale = float(cx) / float(sourceCX);
		newCX = int(cx);
		newCY = int(double(cx) / sourceAspect);
	}
	Placement placement;
	placement.x = int(cx) / 2 - newCX / 2;
	placement.y = int(cy) / 2 - newCY / 2;
	placement.width = int(float(sourceCX) * scale);
	placement.height = int(float(sourceCY) * scale);
	placement.scale = scale;
	return placement;
}

// Chooses the viewport in display pixels. The two chat sources get a fixed logical width and hang
// from the bottom edge, so tall content runs out at the top with a negative y; other sources are
// fitted whole.
OBSBasicProperties::Placement OBSBasicProperties::PreviewPlacement(const char *sourceId, int64_t chatTemplate,
								   uint32_t sourceCX, uint32_t sourceCY, uint32_t cx,
								   uint32_t cy, double pixelRatio)
{
	sourceCX = std::max(sourceCX, 1u);
	sourceCY = std::max(sourceCY, 1u);
	const std::string_view id = sourceId ? sourceId : "";
	Placement placement{};
	if (id == "velto_chat_source") {
		// 365 logical pixels wide: at ratio 2 a 365x500 source becomes 730x1000, and y is cy -
		// 1000, which puts its lower edge on the display's.
		const int w = int(365.0 * pixelRatio);
		placement.scale = float(w) / float(sourceCX);
		placement.width = int(float(sourceCX) * placement.scale);
		placement.height = int(float(sourceCY) * placement.scale);
		placement.x = int(cx) / 2 - w / 2;
		placement.y = int(cy) - int(double(sourceCY) * 365.0 * pixelRatio / double(sourceCX));
		return placement;
	}
	if (id == "velto_chatv2_source") {
		// The wide templates end in 4.
		const double base = chatTemplate % 10 == 4 ? 720.0 : 360.0;
		const int w = int(base * pixelRatio);
		const int h = int(double(sourceCY) * double(w) / double(sourceCX));
		placement.scale = float(w) / float(sourceCX);
		placement.width = w;
		placement.height = h;
		placement.x = int(cx) / 2 - w / 2;
		// The bottom 20 pixels lie below the display.
		placement.y = int(cy) - (h - int(20.0 * pixelRatio));
		return placement;
	}
	return FitAndCenter(sourceCX, sourceCY, cx, cy);
}

// Runs on the graphics thread. The lock is held to the end of the draw, so RemoveDrawCallbacks()
// cannot finish while the dialog's members are still being read.
void OBSBasicProperties::RenderSourcePreview(void *data, uint32_t cx, uint32_t cy)
{
	auto *window = static_cast<OBSBasicProperties *>(data);
	std::lock_guard lock(g_draw_mutex);
	if (!g_drawing.count(data)) {
		++g_calls_after_removal;
		return;
	}
	obs_source_t *source = window->source;
	if (!source)
		return;
	const uint32_t sourceCX = std::max(obs_source_get_width(source), 1u);
	const uint32_t sourceCY = std::max(obs_source_get_height(source), 1u);
	const char *id = obs_source_get_id(source);
	const bool chat = id && std::string_view(id) == "velto_chatv2_source";
	// Read on the UI thread: the page edits the settings there.
	const int64_t chatTemplate = chat ? window->chatTemplateShown.load() : 0;
	const Placement p = PreviewPlacement(id, chatTemplate, sourceCX, sourceCY, cx, cy, window->pixelRatio);

	gs_viewport_push();
	gs_projection_push();
	const bool previous = gs_set_linear_srgb(true);
	// The projection spans the source's own size and the viewport does the scaling, so the source
	// draws in its own coordinates whatever size the display has.
	gs_ortho(0.0f, float(sourceCX), 0.0f, float(sourceCY), -100.0f, 100.0f);
	gs_set_viewport(p.x, p.y, p.width, p.height);
	if (chat) {
		// The overlay's own preview: its sample conversation while nothing
		// is live, which no output shows.
		calldata_t data = {};
		proc_handler_call(obs_source_get_proc_handler(source), "chat_browser_render", &data);
		calldata_free(&data);
	} else {
		obs_source_video_render(source);
	}
	// The sRGB state, projection and viewport are shared by everything drawn on this thread, so
	// each is put back; an early return between push and pop would upset later drawing.
	gs_set_linear_srgb(previous);
	gs_projection_pop();
	gs_viewport_pop();
}

// Draws the clone under the same lock and membership rule as RenderSourcePreview(), always fitted
// and centred.
void OBSBasicProperties::RenderTransitionPreview(void *data, uint32_t cx, uint32_t cy)
{
	auto *window = static_cast<OBSBasicProperties *>(data);
	std::lock_guard lock(g_draw_mutex);
	if (!g_drawing.count(data)) {
		++g_calls_after_removal;
		return;
	}
	obs_source_t *clone = window->sourceClone;
	if (!clone)
		return;
	const uint32_t sourceCX = std::max(obs_source_get_width(clone), 1u);
	const uint32_t sourceCY = std::max(obs_source_get_height(clone), 1u);
	const Placement p = FitAndCenter(sourceCX, sourceCY, cx, cy);
	gs_viewport_push();
	gs_projection_push();
	gs_ortho(0.0f, float(sourceCX), 0.0f, float(sourceCY), -100.0f, 100.0f);
	gs_set_viewport(p.x, p.y, p.width, p.height);
	obs_source_video_render(clone);
	gs_projection_pop();
	gs_viewport_pop();
}

// May be called repeatedly: closing and the destructor both do. It removes both callbacks without
// asking which was added, since removing an absent one changes nothing.
void OBSBasicProperties::RemoveDrawCallbacks()
{
	if (preview && preview->GetDisplay()) {
		// Returns only once a running callback is done: the display holds
		// its callback lock while drawing.
		obs_display_remove_draw_callback(preview->GetDisplay(), OBSBasicProperties::RenderSourcePreview, this);
		obs_display_remove_draw_callback(preview->GetDisplay(), OBSBasicProperties::RenderTransitionPreview,
						 this);
	}
	// Taken only after the removals above. They wait for a running callback, and that callback
	// needs this mutex; holding it earlier would leave the two threads waiting for each other.
	std::lock_guard lock(g_draw_mutex);
	g_drawing.erase(this);
	drawCallbacksAdded = false;
}

bool OBSBasicProperties::DrawCallbacksActive() const
{
	std::lock_guard lock(g_draw_mutex);
	return g_drawing.count(this) != 0;
}

// Runs on each PropertiesRefreshed, because the button is placed among the view's rows and has to
// be added again when they are rebuilt.
void OBSBasicProperties::AddPreviewButton()
{
	auto *button = new QPushButton(lookup_text("PreviewTransition"), this);
	button->setObjectName(QStringLiteral("previewTransitionButton"));
	view->AddBottomButton(button);
	connect(button, &QPushButton::clicked, this, &OBSBasicProperties::PlayTransitionPreview);
}

// Plays towards the other scene on each press: A to B, then B to A. Setting the start scene first
// gives a press in the middle of a running transition a defined beginning. Without a main window
// it lasts 300 ms.
void OBSBasicProperties::PlayTransitionPreview()
{
	if (!sourceClone)
		return;
	obs_source_t *start = direction ? sourceA.Get() : sourceB.Get();
	obs_source_t *end = direction ? sourceB.Get() : sourceA.Get();
	obs_transition_set(sourceClone, start);
	const int duration = main ? main->GetTransitionDuration() : 300;
	obs_transition_start(sourceClone, OBS_TRANSITION_MODE_AUTO, uint32_t(duration), end);
	direction = !direction;
}

void OBSBasicProperties::ReloadViewProperties()
{
	if (view)
		view->ReloadProperties();
}

namespace {

// Serves undo and redo alike; only the JSON differs. The source is looked up by uuid, since the
// dialog and its pointers are usually gone by then. If the source no longer exists, its settings
// are skipped, but the scene that was current at the edit is still selected.
void restore_settings_from_json(const std::string &json, const std::string &sceneUuid, QPointer<OBSBasic> main)
{
	OBSDataAutoRelease settings = obs_data_create_from_json(json.c_str());
	OBSSourceAutoRelease target = obs_get_source_by_uuid(obs_data_get_string(settings, "undo_uuid"));
	if (target) {
		// The marker names the source; it is no setting of it.
		obs_data_erase(settings, "undo_uuid");
		// Replaces the settings rather than merging them, so keys missing from the JSON do not
		// survive.
		obs_source_reset_settings(target, settings);
		obs_source_update_properties(target);
	}
	OBSSourceAutoRelease scene = sceneUuid.empty() ? nullptr : obs_get_source_by_uuid(sceneUuid.c_str());
	if (main && scene)
		main->SetCurrentScene(scene.Get(), true);
}

} // namespace

// OK and Cancel close the dialog, while Restore Defaults keeps it open. The snapshot is not
// touched by a reset, so Cancel after one still brings the first settings back.
void OBSBasicProperties::on_buttonBox_clicked(QAbstractButton *button)
{
	const QDialogButtonBox::ButtonRole role = buttonBox->buttonRole(button);
	if (role == QDialogButtonBox::AcceptRole) {
		std::string sceneUuid;
		if (main) {
			OBSSceneAutoRelease scene = main->GetCurrentScene();
			if (scene)
				sceneUuid = obs_source_get_uuid(obs_scene_get_source(scene));
		}
		OBSDataAutoRelease current = obs_source_get_settings(source);
		OBSDataAutoRelease newData = obs_data_create();
		// Copied into a fresh object so that the undo marker is never written into the source's
		// live settings.
		obs_data_apply(newData, current);
		const char *uuid = obs_source_get_uuid(source);
		obs_data_set_string(newData, "undo_uuid", uuid);
		obs_data_set_string(oldSettings, "undo_uuid", uuid);
		const std::string undoJson = obs_data_get_json(oldSettings);
		const std::string redoJson = obs_data_get_json(newData);
		// The marker is the undo entry's, not the source's.
		obs_data_erase(oldSettings, "undo_uuid");
		// Both texts carry the same marker, so they differ only when a setting does; an OK without
		// changes adds no undo entry.
		if (undoJson != redoJson && main) {
			const QPointer<OBSBasic> window(main);
			auto restore = [sceneUuid, window](const std::string &json) {
				restore_settings_from_json(json, sceneUuid, window);
			};
			main->UndoStack().add_action(
				lookup_text("Undo.Properties").arg(QString::fromUtf8(obs_source_get_name(source))),
				restore, restore, undoJson, redoJson, false);
		}
		// Both flags are set before close(): acceptClicked lets reject() pass without the save
		// question, and editCommitted is what the destructor reports at the end of the edit
		// session.
		editCommitted = true;
		acceptClicked = true;
		close();
		if (view && view->DeferUpdate())
			view->PushSettings();
	} else if (role == QDialogButtonBox::RejectRole) {
		ForgetGoneOldSettings();
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		// An update merges into the existing settings, so they are emptied first; otherwise keys
		// added during the edit would outlive Cancel. In deferred mode the data is restored
		// without sending the source an update.
		obs_data_clear(settings);
		if (view && view->DeferUpdate())
			obs_data_apply(settings, oldSettings);
		else
			obs_source_update(source, oldSettings);
		// acceptClicked stays unset here. reject() passes without a question because the live
		// settings match the snapshot again.
		close();
	} else if (role == QDialogButtonBox::ResetRole) {
		if (!AskResetDefaults())
			return;
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		// Removes the set values but not the defaults, which then answer for every key.
		obs_data_clear(settings);
		// The studio's sources keep state outside their settings.
		if (sourceId == "velto_text_motion_source" || sourceId == "velto_chatv2_source") {
			vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
			ITextMotionTemplateHelper *helper =
				!callbacks ? nullptr
				: sourceId == "velto_chatv2_source"
					? callbacks->vto_get_chat_template_helper_instance()
					: callbacks->vto_get_text_motion_template_helper_instance();
			if (helper)
				helper->initTemplateButtons();
		}
		if (sourceId == "velto_audio_visualizer_source" || sourceId == "velto_timer_source" ||
		    sourceId == "velto_zibbo_sponsor" || sourceId == "velto_text_motion_source") {
			OBSDataAutoRelease reset = obs_data_create();
			obs_data_set_string(reset, "method", "default_properties");
			vto_source_set_private_data(source, reset);
		}
		// With null there is nothing to merge, and the source simply rereads its settings, now the
		// defaults. In deferred mode no update is sent here.
		if (!view || !view->DeferUpdate())
			obs_source_update(source, nullptr);
		if (sourceId != "velto_timer_source")
			vto_source_properties_edit_start(source);
		// The rows still show the values from before the reset, so they are rebuilt.
		if (view)
			view->ReloadProperties();
	}
}

// Only an explicit Yes confirms; any other answer leaves the settings as they are.
bool OBSBasicProperties::AskResetDefaults()
{
	return message_box_question(this, lookup_text("ConfirmReset.Title"), lookup_text("ConfirmReset.Text"),
				    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
}

// Merges the current settings over the snapshot each time lens properties arrive. Keys found only
// in the snapshot stay in it.
void OBSBasicProperties::RefreshLensOldSettings()
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_apply(oldSettings, settings);
}

// Compares the JSON text of the live settings and the snapshot and returns -1, 0 or 1; reject()
// only asks whether it is 0. Lens sources use their own serializer on both sides, so like is
// compared with like. A null text counts as empty.
int OBSBasicProperties::SettingsDiffer() const
{
	OBSDataAutoRelease current = obs_source_get_settings(source);
	const bool lens = sourceId == "velto_lens" || sourceId == "velto_lens_mobile";
	const char *a = lens ? vto_data_get_json(current) : obs_data_get_json(current);
	const std::string first = a ? a : "";
	const char *b = lens ? vto_data_get_json(oldSettings) : obs_data_get_json(oldSettings);
	const std::string second = b ? b : "";
	const int result = first.compare(second);
	return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Returns whether closing may go on. Edits normally reach the source as they are made, so Save
// only has to push them in deferred mode, while Discard has to put the snapshot back.
bool OBSBasicProperties::AskSaveChanges()
{
	bring_window_to_front(this);
	const auto answer = message_box_question(
		this, lookup_text("Basic.PropertiesWindow.ConfirmTitle"), lookup_text("Basic.PropertiesWindow.Confirm"),
		QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton);
	switch (answer) {
	case QMessageBox::Save:
		acceptClicked = true;
		editCommitted = true;
		if (view && view->DeferUpdate())
			view->PushSettings();
		return true;
	case QMessageBox::Discard:
		acceptClicked = true;
		editCommitted = false;
		ForgetGoneOldSettings();
		obs_source_reset_settings(source, oldSettings);
		return true;
	case QMessageBox::Cancel:
		return false;
	// Any other answer lets the dialog close with the edits left as they are.
	default:
		return true;
	}
}

// The checks run from cheap to intrusive: the question appears only if no answer was given yet and
// the settings differ. Choosing Cancel there leaves the dialog open and its preview drawing.
void OBSBasicProperties::reject()
{
	if (acceptClicked || SettingsDiffer() == 0 || AskSaveChanges()) {
		SaveSizeAndStopDrawing();
		done(0);
	}
}

// Reached from reject() and closeEvent(), sometimes both for one closing; a second run just writes
// the size again and finds no callbacks left.
void OBSBasicProperties::SaveSizeAndStopDrawing()
{
	if (config_t *config = properties_config()) {
		config_set_int(config, "PropertiesWindow", "cx", width());
		config_set_int(config, "PropertiesWindow", "cy", height());
	}
	RemoveDrawCallbacks();
}

// The base class decides first, because the close can be refused. Stopping the drawing before that
// would leave an open dialog with a dead preview.
void OBSBasicProperties::closeEvent(QCloseEvent *event)
{
	VTODialogView::closeEvent(event);
	if (event->isAccepted())
		SaveSizeAndStopDrawing();
}

// Picks up a changed device pixel ratio for the graphics thread. At 1.5 the 365 wide chat preview
// becomes 547 pixels.
void OBSBasicProperties::paintEvent(QPaintEvent *event)
{
	VTODialogView::paintEvent(event);
	pixelRatio = devicePixelRatioF();
}

void OBSBasicProperties::UpdateDisplayColorSpaces()
{
	for (OBSQTDisplay *display : findChildren<OBSQTDisplay *>())
		display->UpdateDisplayColorSpace();
}

// A move can take the dialog to a screen with another colour space, so its displays check again.
void OBSBasicProperties::moveEvent(QMoveEvent *event)
{
	VTODialogView::moveEvent(event);
	UpdateDisplayColorSpaces();
}

void OBSBasicProperties::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	// The window handle exists only once the native window does, so the connection waits for a
	// show. The stored connection keeps later shows from adding another.
	if (!screenConnection && windowHandle())
		screenConnection = connect(windowHandle(), &QWindow::screenChanged, this,
					   &OBSBasicProperties::UpdateDisplayColorSpaces);
}

// Source signals can arrive on another thread. Calling by name through invokeMethod then queues
// the call to the dialog's own thread, so no widget is touched here.
void OBSBasicProperties::OnSourceRemoved(void *data, calldata_t *)
{
	QMetaObject::invokeMethod(static_cast<OBSBasicProperties *>(data), "close");
}

void OBSBasicProperties::OnSourceRenamed(void *data, calldata_t *params)
{
	const char *name = calldata_string(params, "new_name");
	// The title is built as an independent string during the signal, because the name in the call
	// data need not outlast it when the call is queued.
	const QString title = lookup_text("Basic.PropertiesWindow").arg(QString::fromUtf8(name));
	QMetaObject::invokeMethod(static_cast<OBSBasicProperties *>(data), "setWindowTitle", Q_ARG(QString, title));
}

void OBSBasicProperties::OnUpdateProperties(void *data, calldata_t *)
{
	QMetaObject::invokeMethod(static_cast<OBSBasicProperties *>(data)->view, "ReloadProperties");
}

OBSBasicProperties::~OBSBasicProperties()
{
	// The graphics thread draws through these callbacks: they go before
	// anything they read is released, also when the dialog dies with its
	// parent without having been closed.
	RemoveDrawCallbacks();
	// Needs the source, like the count releases below, so the reference is dropped at the very
	// end.
	vto_source_properties_edit_end(source, editCommitted);
	if (sourceClone)
		obs_source_dec_active(sourceClone);
	obs_source_dec_showing(source);
	if (main) {
		main->SaveProject();
		main->UpdateContextBarDeferred(true);
	}
	// A check on the order above: after RemoveDrawCallbacks() the entry should be gone, and if it
	// is not, the case is counted and logged before the sources are released.
	if (DrawCallbacksActive()) {
		++g_released_while_drawing;
		log_error(false, k_module, __FILE__, __LINE__,
			  "Properties window releases its sources while its preview still draws them");
	}
	// The handlers carry this dialog as their data and belong to the source, so they are
	// disconnected while the source is still referenced.
	updatePropertiesSignal.Disconnect();
	renameSignal.Disconnect();
	removeSignal.Disconnect();
	sourceClone = nullptr;
	sourceB = nullptr;
	sourceA = nullptr;
	oldSettings = nullptr;
	source = nullptr;
}
