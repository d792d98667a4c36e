// Sizing help the main window gives some of the studio's own sources: the
// chat-template source's view window, whose size is the source's, the
// canvas size for text-motion sources and the default audio source of a new
// audio visualizer.

#include "window-basic-main.hpp"

#include "platform-helpers.hpp"
#include "volume-control.hpp"
#include "window-projector.hpp"

#include <host-api/source-collect.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QSignalBlocker>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

// The view's caption above the source.
constexpr int k_chat_view_caption = 36;

bool is_chat_template_source(obs_source_t *source)
{
	const char *id = source ? obs_source_get_id(source) : nullptr;
	return id && strcmp(id, "velto_chatv2_source") == 0;
}

// Windows 10 and later draw a one-pixel frame outside the client area.
bool chat_view_after_win10()
{
	return get_windows_version() >= 0x0A00;
}

QSize chat_view_minimum()
{
	return chat_view_after_win10() ? QSize(152, 108) : QSize(150, 106);
}

QSize chat_view_maximum()
{
	return chat_view_after_win10() ? QSize(1026, 806) : QSize(1024, 804);
}

// The window size for the source's stored size, within the view's limits.
QSize chat_view_size_of(obs_source_t *source)
{
	OBSDataAutoRelease stored = obs_data_create();
	vto_source_get_private_data(source, stored);
	const QSize wanted(int(obs_data_get_int(stored, "width")),
			   int(obs_data_get_int(stored, "height")) + k_chat_view_caption);
	return wanted.expandedTo(chat_view_minimum()).boundedTo(chat_view_maximum());
}

// The text-motion sources that lie on the vertical canvas alone: with dual
// output on, a source with vertical items and no horizontal one. A source
// with both (an item and its twin) takes the horizontal canvas, whose size
// the twin is scaled from; one with no item at all takes it too.
std::set<obs_source_t *> vertical_only_text_motions(const std::vector<OBSSourceAutoRelease> &motions)
{
	std::set<obs_source_t *> verticalOnly;
	if (motions.empty() || !vto_is_dual_output_on())
		return verticalOnly;
	struct Canvases {
		std::set<obs_source_t *> motions;
		std::set<obs_source_t *> horizontal;
		std::set<obs_source_t *> vertical;
	} found;
	for (const OBSSourceAutoRelease &motion : motions)
		found.motions.insert(motion.Get());
	// Collected first: libobs' source list is held while scenes are listed.
	std::vector<OBSSource> scenes;
	vto_enum_all_scenes(
		[](void *param, obs_source_t *source) {
			static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
			return true;
		},
		&scenes);
	for (const OBSSource &source : scenes) {
		obs_scene_t *scene = obs_scene_from_source(source);
		if (!scene)
			scene = obs_group_from_source(source);
		if (!scene)
			continue;
		vto_scene_enum_items_all(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				auto *canvases = static_cast<Canvases *>(param);
				obs_source_t *source = obs_sceneitem_get_source(item);
				if (canvases->motions.count(source))
					(vto_is_vertical_sceneitem(item) ? canvases->vertical : canvases->horizontal)
						.insert(source);
				return true;
			},
			&found);
	}
	for (obs_source_t *source : found.vertical)
		if (!found.horizontal.count(source))
			verticalOnly.insert(source);
	return verticalOnly;
}

} // namespace

void OBSBasic::OnResizeCTClicked()
{
	OBSSceneItem item = GetCurrentSceneItem();
	obs_source_t *source = item ? obs_sceneitem_get_source(item) : nullptr;
	if (!is_chat_template_source(source))
		return;
	const QSize size = chat_view_size_of(source);
	chatTemplateSource = OBSGetWeakRef(source);

	if (chatTemplateView) {
		if (chatTemplateView->size() != size) {
			chatTemplateProgramSize = size;
			chatTemplateView->resize(size);
		}
	} else {
		// Kept with the frame; a window without one (tests) keeps it itself.
		QWidget *owner = mainFrame ? mainFrame.data() : this;
		auto *view = new VTODialogView(owner, Qt::Window);
		view->setObjectName(QStringLiteral("chatTemplateView"));
		view->setMinimumSize(chat_view_minimum());
		view->setMaximumSize(chat_view_maximum());
		view->initSize(size);
		// A new window always reports its first size once it shows.
		chatTemplateProgramSize = size;
		QPointer<OBSBasic> self(this);
		connect(
			view, &VTODialogView::resizing, this,
			[self](const QSize &changed) {
				if (self)
					self->OnChatTemplateViewResized(changed);
			},
			Qt::QueuedConnection);
		chatTemplateView = view;
	}

	delete chatTemplateProjector;
	auto *projector = new OBSProjector(nullptr, source, -1, ProjectorType::ChatTemplate, this);
	chatTemplateProjector = projector;
	chatTemplateView->setWidget(projector);
	if (QWidget *content = chatTemplateView->content())
		content->setStyleSheet(QStringLiteral("background-color: #000000"));

	chatTemplateView->showNormal();
	chatTemplateView->raise();
}

void OBSBasic::OnChatTemplateViewResized(const QSize &size)
{
	OBSSourceAutoRelease source = OBSGetStrongRef(chatTemplateSource);
	if (!is_chat_template_source(source))
		return;
	if (chatTemplateProgramSize) {
		const QSize ours = *chatTemplateProgramSize;
		chatTemplateProgramSize.reset();
		// Only the notification of our own size is skipped: a drag that
		// came before it is still the user's.
		if (size == ours)
			return;
	}
	const QSize sourceSize(size.width(), size.height() - k_chat_view_caption);
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_int(message, "width", sourceSize.width());
	obs_data_set_int(message, "height", sourceSize.height());
	vto_source_set_private_data(source, message);
	emit updateChatV2PropertBrowserSize(sourceSize);
}

void OBSBasic::resizeCTView()
{
	if (!chatTemplateView || !chatTemplateView->isVisible())
		return;
	OBSSourceAutoRelease source = OBSGetStrongRef(chatTemplateSource);
	if (!is_chat_template_source(source))
		return;
	const QSize size = chat_view_size_of(source);
	if (chatTemplateView->size() == size)
		return;
	chatTemplateProgramSize = size;
	const QSignalBlocker blocker(chatTemplateView.data());
	chatTemplateView->resize(size);
}

void OBSBasic::UpdateTextMotionCanvasSize(uint32_t baseCx, uint32_t baseCy, bool vertical)
{
	char message[200];
	snprintf(message, sizeof(message), "{\"width\":%d,\"height\":%d, \"vertical\":%s}", int(baseCx), int(baseCy),
		 vertical ? "true" : "false");
	// Each source hears only of the canvas it lies on: told both sizes, a
	// full-canvas template took whichever came last.
	const std::vector<OBSSourceAutoRelease> motions = vto_get_all_source("velto_text_motion_source");
	const std::set<obs_source_t *> verticalOnly = vertical_only_text_motions(motions);
	for (const OBSSourceAutoRelease &source : motions)
		if ((verticalOnly.count(source.Get()) != 0) == vertical)
			vto_source_update_extern_params_json(source, message, 3);
}

void OBSBasic::SetAudioVisualizerDefaultSource(obs_source_t *source, unsigned int flags)
{
	const char *id = obs_source_get_id(source);
	if (!(flags & 1) || !id || strcmp(id, "velto_audio_visualizer_source") != 0)
		return;
	obs_source_t *first = volumeControls.empty() ? nullptr : volumeControls.front()->GetSource();
	const char *name = first ? obs_source_get_name(first) : nullptr;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "set_default_audio_source");
	obs_data_set_string(message, "default_audio_source", name ? name : "");
	vto_source_set_private_data(source, message);
}
