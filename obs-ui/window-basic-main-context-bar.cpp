// The context bar under the preview: the current item's icon, name and
// buttons, and the one toolbar of its source.

#include "window-basic-main.hpp"

#include "context-bar-controls.hpp"
#include "locale.hpp"
#include "media-controls.hpp"
#include "music/VTOBgmControlsView.h"
#include "source-toolbar.hpp"
#include "ui_OBSBasic.h"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOLabel.h>

#include <QEvent>
#include <QLayout>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

// Resizes of the central area change the width class.
class WidthWatch : public QObject {
public:
	// The parent owns the filter, so the callback, which captures the window, lives no longer than
	// the window itself.
	WidthWatch(QObject *parent, std::function<void()> changed) : QObject(parent), changed(std::move(changed)) {}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// The base class returns false here, so the resize still reaches the widget after the
		// callback has run.
		if (event->type() == QEvent::Resize)
			changed();
		return QObject::eventFilter(watched, event);
	}

private:
	std::function<void()> changed;
};

// Turns a width into a class from 0 to 2, testing the higher bound first: 699 gives 0, 700 and 739
// give 1, 740 gives 2.
int width_class(int width)
{
	if (width >= 740)
		return 2;
	return width >= 700 ? 1 : 0;
}

// True for an ffmpeg_source whose is_local_file setting is off; a null id or another kind of
// source gives false.
bool is_remote_media_source(obs_source_t *source, const char *id)
{
	if (!id || strcmp(id, "ffmpeg_source") != 0)
		return false;
	// obs_source_get_settings hands out a new reference, which the wrapper releases on return.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	return !obs_data_get_bool(settings, "is_local_file");
}

} // namespace

void OBSBasic::InitContextBar()
{
	register_builtin_source_toolbars();
	ui->centralwidget->installEventFilter(new WidthWatch(this, [this] { UpdateContextBarVisibility(); }));
}

// Gathers requests into one update on a later turn of the event loop. Calls with false, true and
// false made in one go lead to a single UpdateContextBar(true), because a force is kept until the
// timer fires.
void OBSBasic::UpdateContextBarDeferred(bool force)
{
	contextBarForcePending = contextBarForcePending || force;
	if (contextBarUpdatePending)
		return;
	contextBarUpdatePending = true;
	QTimer::singleShot(0, this, [this] {
		// Both flags are cleared before the update, so a request made while it runs arms a new
		// timer instead of being swallowed.
		const bool forced = contextBarForcePending;
		contextBarUpdatePending = false;
		contextBarForcePending = false;
		++contextBarUpdates;
		UpdateContextBar(forced);
	});
}

// Asks for an update when the width class changes, not at each pixel: 760 to 745 stays in class 2,
// 745 to 720 drops to class 1.
void OBSBasic::UpdateContextBarVisibility()
{
	const int state = width_class(ui->centralwidget->width());
	if (state == contextBarState)
		return;
	contextBarState = state;
	UpdateContextBarDeferred(false);
}

QWidget *OBSBasic::ContextBarToolbar() const
{
	QLayout *layout = ui->emptySpace->layout();
	QLayoutItem *first = layout && layout->count() ? layout->itemAt(0) : nullptr;
	return first ? first->widget() : nullptr;
}

// takeAt ends the layout's hold on the item but deletes nothing, so the widget is deleted first,
// through the item, and then the item.
void OBSBasic::ClearContextBar()
{
	QLayout *layout = ui->emptySpace->layout();
	if (!layout || layout->count() == 0)
		return;
	QLayoutItem *first = layout->takeAt(0);
	delete first->widget();
	delete first;
}

void OBSBasic::UpdateSourceActionStates()
{
	OBSSceneItem item = GetCurrentSceneItem();
	obs_source_t *source = item ? obs_sceneitem_get_source(item) : nullptr;
	ui->actionSourceProperties->setEnabled(source && obs_source_configurable(source));
	ui->actionRemoveSource->setEnabled(item != nullptr);
	ui->actionSourceUp->setEnabled(item != nullptr);
	ui->actionSourceDown->setEnabled(item != nullptr);
}

// Returns a toolbar parented to emptySpace, or null, as for a remote media source; the caller adds
// it to the layout.
QWidget *OBSBasic::BuildContextToolbar(obs_source_t *source)
{
	const char *id = obs_source_get_unversioned_id(source);
	if (obs_source_get_output_flags(source) & OBS_SOURCE_CONTROLLABLE_MEDIA) {
		if (id && strcmp(id, "velto_bgm_source") == 0) {
			auto *strip = new VTOBgmControlsView(ui->emptySpace);
			strip->SetSource(OBSSource(source));
			strip->UpdateControls();
			return strip;
		} else if (!is_remote_media_source(source, id)) {
			auto *controls = new MediaControls(ui->emptySpace);
			controls->AttachSource(OBSSource(source));
			return controls;
		}
		return nullptr;
	}
	return create_source_toolbar(ui->emptySpace, source);
}

// The action states are refreshed even with the bar hidden; the rest is then skipped unless
// forced.
void OBSBasic::UpdateContextBar(bool force)
{
	UpdateSourceActionStates();
	if (ui->contextContainer->isHidden() && !force)
		return;

	auto *label = qobject_cast<VTOLabel *>(ui->contextSourceLabel);
	QLayout *sourceLayout = ui->contextSourceWidget->layout();
	const auto setLeftMargin = [sourceLayout](int left) {
		if (!sourceLayout)
			return;
		QMargins margins = sourceLayout->contentsMargins();
		margins.setLeft(left);
		sourceLayout->setContentsMargins(margins);
	};

	OBSSceneItem item = GetCurrentSceneItem();
	obs_source_t *source = item ? obs_sceneitem_get_source(item) : nullptr;
	if (source) {
		// Stays true when no cast matches, as with an empty bar; otherwise the toolbar's own
		// source decides, and the same source keeps its toolbar.
		bool updateNeeded = true;
		if (auto *toolbar = qobject_cast<SourceToolbar *>(ContextBarToolbar()))
			updateNeeded = toolbar->GetSource().Get() != source;
		if (auto *strip = qobject_cast<VTOBgmControlsBase *>(ContextBarToolbar()))
			updateNeeded = strip->GetSource().Get() != source;
		if (auto *controls = qobject_cast<MediaControls *>(ContextBarToolbar()))
			updateNeeded = controls->CurrentSource().Get() != source;

		const uint32_t flags = obs_source_get_output_flags(source);
		ui->sourceInteractButton->setVisible((flags & OBS_SOURCE_INTERACTION) != 0);

		// With room and an unchanged source neither branch runs unless forced, so the toolbar
		// stays. Class 0 removes it, and growing back to 700 finds an empty bar and builds it
		// anew.
		if (contextBarState >= 1 && (updateNeeded || force)) {
			ClearContextBar();
			if (QWidget *built = BuildContextToolbar(source))
				ui->emptySpace->layout()->addWidget(built);
		} else if (contextBarState == 0) {
			ClearContextBar();
		}

		const QSize iconSize(30 * 4, 30 * 4);
		ui->contextSourceIcon->setPixmap(
			source_type_pixmap(QString::fromUtf8(obs_source_get_id(source)), false, iconSize));
		ui->contextSourceIconSpacer->hide();
		ui->contextSourceIcon->show();
		setLeftMargin(16);

		const QString name = QString::fromUtf8(obs_source_get_name(source));
		if (label)
			label->SetText(name);
		else
			ui->contextSourceLabel->setText(name);

		ui->sourceFiltersButton->setEnabled(!(vto_is_dual_output_on() && obs_source_is_group(source)));
		ui->sourcePropertiesButton->setEnabled(obs_source_configurable(source));
	} else {
		ClearContextBar();
		ui->contextSourceIcon->hide();
		ui->contextSourceIconSpacer->show();
		const QString none = lookup_text("ContextBar.NoSelectedSource");
		if (label)
			label->SetText(none);
		else
			ui->contextSourceLabel->setText(none);
		setLeftMargin(20);
		ui->sourceFiltersButton->setEnabled(false);
		ui->sourcePropertiesButton->setEnabled(false);
		ui->sourceInteractButton->hide();
	}

	ui->sourcePropertiesButton->setText(lookup_text("Properties"));
	ui->sourceFiltersButton->setText(lookup_text("Filters"));
	ui->sourceInteractButton->setText(lookup_text("Interact"));
}
