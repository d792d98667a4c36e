// Around the rows: the container's margins, the scroll position kept across
// rebuilds, the Filters row; and the small helpers the rows share.

#include "properties-view.hpp"

#include "locale.hpp"

#include <host-api/cam-deck.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/text-motion-template.h>
#include <libwidgetkit/VTOCommonScrollBar.h>

#include <obs-frontend-api.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Ids whose Filters button fills the whole row, label column included. AddFiltersButtonRow
// compares them in full, so a longer id that merely starts like one of these does not match.
const char *const k_spanning_filters_sources[] = {
	"velto_chat_source",
	"velto_text_motion_source",
	"velto_bgm_source",
	"velto_background_template_source",
	"velto_audio_visualizer_source",
	"velto_timer_source",
	"velto_viewer_count_source",
	"velto_zibbo_sponsor",
};

} // namespace

// The right margin shrinks by what a visible scroll bar already takes, so the rows keep their
// place as the bar comes and goes. With a source, a bar 8 wide leaves 19 - 8 = 11, and one 25 wide
// leaves 0, since the margin is never negative.
void OBSPropertiesView::UpdateContainerMargins()
{
	if (!container)
		return;
	OBSSourceAutoRelease source = GetSource();
	const std::string id = source ? obs_source_get_id(source) : "";
	const bool usesMargins = id != "velto_background_template_source";
	// Without margins and without a width limit there is nothing below to set.
	if (!usesMargins && !limitContainerWidth)
		return;
	const int r = source ? 19 : 0;
	const int w = scrollBar && scrollBar->isVisible() ? scrollBar->width() : 0;
	const int right = std::max(r - w, 0);
	if (usesMargins) {
		const int left = source ? 10 : 0;
		const int bottom = id == "velto_mobile" ? 15 : (compactBottom ? 0 : 50);
		container->setContentsMargins(left, 0, right, bottom);
	}
	// The limit follows the view's present width, so it has to be worked out again when that
	// changes: 400 wide with a right margin of 11 gives 389.
	if (limitContainerWidth)
		container->setMaximumWidth(width() - right);
}

// The flag goes unused because UpdateContainerMargins asks the bar itself whether it is visible.
void OBSPropertiesView::OnShowScrollBar(bool isShow)
{
	(void)isShow;
	if (container)
		UpdateContainerMargins();
}

// Besides reading the two positions, this sets the scrollBar member that UpdateContainerMargins
// measures. Until it has run, the margins may be worked out as if there were no bar.
void OBSPropertiesView::SaveScrollPosition(int &h, int &v)
{
	// The zeros stand for a bar that is not a VTOCommonScrollBar.
	h = v = 0;
	if (auto *horizontal = qobject_cast<VTOCommonScrollBar *>(horizontalScrollBar()))
		h = horizontal->value();
	scrollBar = qobject_cast<VTOCommonScrollBar *>(verticalScrollBar());
	if (scrollBar) {
		v = scrollBar->value();
		// This runs again with later rebuilds; a unique connection keeps the slot from being
		// called several times for one signal.
		connect(scrollBar, &VTOCommonScrollBar::isShowScrollBar, this, &OBSPropertiesView::OnShowScrollBar,
			Qt::UniqueConnection);
	}
}

// Needs the rebuilt form's scroll ranges to be in place: setValue clamps to the range, so a
// position of 300 in a form that now scrolls to 120 ends at 120.
void OBSPropertiesView::RestoreScrollPosition(int h, int v)
{
	if (auto *horizontal = qobject_cast<VTOCommonScrollBar *>(horizontalScrollBar()))
		horizontal->setValue(h);
	if (auto *vertical = qobject_cast<VTOCommonScrollBar *>(verticalScrollBar()))
		vertical->setValue(v);
}

void OBSPropertiesView::AddFiltersButtonRow(bool hasNoProperties, const std::string &sourceId)
{
	auto *form = qobject_cast<QFormLayout *>(topLayout);
	if (!form)
		return;
	auto *button = new QPushButton(lookup_text("Filters"));
	button->setObjectName(QStringLiteral("previewBtn"));
	connect(button, &QPushButton::clicked, this, [this] {
		// Looked up at the click, not when the row is built, so the button holds no reference to
		// the source and does nothing once there is none.
		OBSSourceAutoRelease source = GetSource();
		if (source)
			obs_frontend_open_source_filters(source);
	});
	// Made apart from the view: a child of the view would be native beside
	// its native viewport, and make the form native as it moves in.
	auto *spacer = new QLabel;
	spacer->setObjectName(QStringLiteral("spaceLabel"));
	// A form with no other rows takes a fixed gap and a full-width button; none of the choices by
	// source below apply.
	if (hasNoProperties) {
		spacer->setFixedSize(10, 22);
		form->addRow(static_cast<QWidget *>(nullptr), spacer);
		form->addRow(button);
		return;
	}
	int h = 30;
	if (sourceId == "velto_viewer_count_source")
		h = 20;
	else if (sourceId == "velto_text_motion_source")
		h = 18;
	else if (sourceId == "velto_lens" || sourceId == "velto_lens_mobile")
		h = 40;
	spacer->setFixedSize(10, h);
	form->addRow(static_cast<QWidget *>(nullptr), spacer);
	for (const char *id : k_spanning_filters_sources) {
		if (sourceId == id) {
			form->addRow(button);
			return;
		}
	}
	if (settings && obs_data_get_bool(settings, "noLabelHeader")) {
		form->addRow(button);
		return;
	}
	if (sourceId == "velto_chatv2_source") {
		auto *box = new QHBoxLayout;
		box->setSpacing(0);
		box->setContentsMargins(0, 0, 0, 0);
		box->setAlignment(Qt::AlignRight);
		auto *save = new QPushButton(lookup_text("ChatTemplate.Save.Tempate.Button"));
		// Kept in a member so that SaveChatTemplate can change its enabled state later.
		chatTemplateSaveButton = save;
		save->setObjectName(QStringLiteral("CtChatSaveButton"));
		save->setEnabled(obs_data_get_bool(settings, "ctParamChanged"));
		connect(save, &QPushButton::clicked, this, &OBSPropertiesView::SaveChatTemplate);
		box->addWidget(save);
		// Tab 0 hides the save button, but the row keeps its two-part layout.
		save->setVisible(obs_data_get_int(settings, "Tab") != 0);
		form->addRow(button, box);
		return;
	}
	// The null label puts the button in the field column, in line with the other rows' controls.
	form->addRow(static_cast<QWidget *>(nullptr), button);
}

bool OBSPropertiesView::IsLensSource() const
{
	const std::string id = GetSourceId();
	return id == "velto_lens" || id == "velto_lens_mobile";
}

// Gives a zero-based index for a name that contains one of the three: "VELTO Lens 2" gives 1, and
// no match gives -1.
int LensIndexOfDeviceName(const QString &deviceName)
{
	const char *const names[] = {"VELTO Lens 1", "VELTO Lens 2", "VELTO Lens 3"};
	for (int i = 0; i < 3; ++i)
		if (deviceName.contains(QLatin1String(names[i]), Qt::CaseSensitive))
			return i;
	return -1;
}

int OBSPropertiesView::LensIndexOfSource() const
{
	OBSSourceAutoRelease source = GetSource();
	if (!source)
		return -1;
	// obs_source_get_settings hands over a reference, which the auto-release holder gives back on
	// return.
	OBSDataAutoRelease sourceSettings = obs_source_get_settings(source);
	return LensIndexOfDeviceName(QString::fromUtf8(obs_data_get_string(sourceSettings, "video_device_id")));
}

void ShowCamDeckInstallPrompt(QWidget *parent, bool mobile)
{
	const QString content = lookup_text(mobile ? "main.property.mobile.install" : "main.property.lens.install");
	QWidget *owner = parent ? parent->window() : nullptr;
	vto_show_cam_deck_uninstall(owner, lookup_text("Alert.Title"), content, lookup_text("Main.cam.install.now"),
				    lookup_text("main.property.lens.later"));
}

// findChildren searches the whole tree below the object, so nested widgets change too; the object
// itself does not.
void SetChildWidgetsDisabled(QObject *object, bool disabled)
{
	if (!object)
		return;
	for (QWidget *child : object->findChildren<QWidget *>())
		child->setDisabled(disabled);
}

// isValid asks whether the property exists, not whether it is true: one set to false still counts.
bool HasPropertyAndName(QObject *object, const char *propertyName, const QString &text)
{
	return object && object->property(propertyName).isValid() && object->objectName() == text;
}

void FillFontStyles(const QString &family, QComboBox *box)
{
	if (!box)
		return;
	// Clearing and refilling would otherwise report index changes as if the user had picked a
	// style. The former state is put back at the end, so a caller's own block survives.
	const bool blocked = box->blockSignals(true);
	box->clear();
	if (family == QLatin1String("PelumGothic") || family == QLatin1String("PelumMyeongjo"))
		box->addItem(QStringLiteral("ExtraBold"));
	else if (family == QLatin1String("S-Core Dream"))
		box->addItem(QStringLiteral("5 Medium"));
	else if (!family.isEmpty())
		box->addItems(QFontDatabase::styles(family));
	box->blockSignals(blocked);
}

void OBSPropertiesView::SaveChatTemplate()
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	ITextMotionTemplateHelper *helper = callbacks ? callbacks->vto_get_chat_template_helper_instance() : nullptr;
	// A reference of its own keeps the data alive through the save even if the view's settings
	// member is replaced meanwhile.
	const OBSData held = settings;
	const bool saved =
		helper && helper->saveCustomTemplate(held, int(obs_data_get_int(held, "Chat.Template.List")));
	if (chatTemplateSaveButton)
		chatTemplateSaveButton->setEnabled(!saved);
	obs_data_set_bool(held, "ctParamChanged", false);
}
