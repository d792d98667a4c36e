// The camera sources' own rows: guide texts, the mobile camera's help,
// name and state lines, the virtual-background state of a camera, and the
// virtual-background picker of the background-template page.

#include "VTOPropertiesExtraUI.h"
#include "VTOPropertiesView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/group-kinds.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr const char *k_camera_rows_module = "main/property";
// Serves both as the property name that selects the audio layout and as the lookup key of that
// row's title.
constexpr const char *k_lens_audio_name = "main.property.velto.lens.audio";

// These free functions have no tr() of their own, so the view's translation context is named by
// hand.
QString camera_rows_text(const char *key)
{
	return QCoreApplication::translate("VTOPropertiesView", key);
}

void camera_rows_spacer(QFormLayout *layout)
{
	layout->addItem(new QSpacerItem(10, 15, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// Reads the state from the source's private settings, not from the settings the view edits. A null
// source and a key that was never set both give 0, which camera_rows_state_text shows as not in
// use.
int camera_rows_state(obs_source_t *source, const char *name)
{
	if (!source)
		return 0;
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	return int(obs_data_get_int(privateSettings, name));
}

QString camera_rows_state_text(int state)
{
	return camera_rows_text(state ? "CameraProperties.VirtualBackgroundState.State.Using"
				      : "CameraProperties.VirtualBackgroundState.State.None");
}

void camera_rows_show_virtual_background()
{
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		callbacks->vto_show_virtual_background();
}

// A path under the configuration folder, relative to it; others as given.
QString camera_rows_relative_config_path(const QString &path)
{
	// Both paths are cleaned first, so that doubled separators or dot segments cannot defeat the
	// prefix test.
	const QString root = QDir::cleanPath(vto_config_path(""));
	const QString clean = QDir::cleanPath(path);
	// The added slash stops a sibling folder from matching. With the root /home/u/cfg, the path
	// /home/u/cfg/bg/a.png becomes bg/a.png, while /home/u/cfg-old/a.png is returned as it was
	// given.
	if (!root.isEmpty() && clean.startsWith(root + QLatin1Char('/')))
		return clean.mid(root.size() + 1);
	return path;
}

} // namespace

// Adds one explanatory text as a form row. The text comes from the description, looked up as a key
// for lens sources and for the one audio key, and falls back to the property's button text when
// that gives nothing. The lens audio property gets a titled row, the others a row without a label.
void VTOPropertiesView::AddGuideLabel(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	const char *description = obs_property_description(property);
	const bool lens = IsLensSource();
	QString text = QString::fromUtf8(description);
	if (lens || (description && std::strcmp(description, "main.property.velto.lens.mac.audio.desc") == 0))
		text = lookup_text(description);
	if (text.isEmpty())
		text = QString::fromUtf8(vto_property_mobile_name_button_desc(property));
	AddRowSpacing(VTO_PROPERTY_GUIDE_LABEL, layout);
	auto *guide = new QLabel(text);
	guide->setWordWrap(true);
	guide->setObjectName(lens ? QStringLiteral("veltoLensLabelGuide") : QStringLiteral("veltoMobileLabelGuide"));
	if (std::strcmp(obs_property_name(property), k_lens_audio_name) != 0) {
		// The null label keeps the text in the field column, in line with the other rows'
		// controls.
		layout->addRow(nullptr, guide);
		if (lens) {
			guide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
			camera_rows_spacer(layout);
		}
		return;
	}
	auto *title = new QLabel(lookup_text(k_lens_audio_name));
	title->setObjectName(QStringLiteral("formLabel"));
	// Replaces the name set above, so the audio text is styled by its own rule whether or not the
	// source is a lens.
	guide->setObjectName(QStringLiteral("veltoLensAudioLabel"));
	camera_rows_spacer(layout);
	layout->addRow(title, guide);
}

void VTOPropertiesView::AddMobileHelp(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	auto *box = new QHBoxLayout;
	box->setAlignment(Qt::AlignLeft);
	box->setSpacing(5);
	box->setContentsMargins(0, 0, 0, 0);
	auto *help = new QLabel(QString::fromUtf8(obs_property_description(property)));
	help->setObjectName(QStringLiteral("veltoMobileLabelHelp"));
	help->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
	// Drawn by the style sheet as the help icon; it has no action.
	auto *icon = new QPushButton(this);
	icon->setObjectName(QStringLiteral("veltoMobileButtonHelp"));
	box->addWidget(help);
	box->addWidget(icon);
	AddRowSpacing(VTO_PROPERTY_MOBILE_HELP, layout);
	// A row made of a layout alone spans both form columns. Adding it also gives the help label
	// its parent.
	layout->addRow(box);
}

// Builds the name field and its button and returns the holder without adding it to a layout. The
// field is disabled and only displays; the action hangs on the button, whose VTOWidgetInfo gets
// the click.
QWidget *VTOPropertiesView::AddMobileName(obs_property_t *property)
{
	const QString value = QString::fromUtf8(vto_property_mobile_name_value(property));
	const QString buttonText = QString::fromUtf8(vto_property_mobile_name_button_desc(property));
	const bool buttonEnabled = vto_property_mobile_name_button_enabled(property);

	auto *holder = new QWidget(this);
	auto *box = new QHBoxLayout(holder);
	box->setAlignment(Qt::AlignLeft);
	box->setSpacing(10);
	box->setContentsMargins(0, 0, 0, 0);

	auto *edit = new VTOLineEdit(value);
	edit->setObjectName(QStringLiteral("lineedit"));
	edit->setEnabled(false);
	edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	edit->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	if (value.isEmpty()) {
		// The placeholder is set as real text in grey, so the field's text is not proof that a
		// name exists. The decision below therefore tests value and not the field.
		edit->setText(QString::fromUtf8(vto_property_get_placeholder(property)));
		edit->setStyleSheet(QStringLiteral("padding-left: /*hdpi*/ 12px; color: #666666;"));
	} else {
		edit->setStyleSheet(QStringLiteral("padding-left: /*hdpi*/ 12px; color: white;"));
	}

	auto *button = new QPushButton(buttonText, this);
	button->setFixedSize(128, 40);
	// A name shown keeps its button usable.
	button->setEnabled(buttonEnabled || !value.isEmpty());
	auto info = std::make_shared<VTOWidgetInfo>(this, property, button);
	// Direct connections run in the order they were made, so UserOperation comes before
	// ControlChanged on each click.
	connect(button, SIGNAL(clicked()), info.get(), SLOT(UserOperation()));
	connect(button, SIGNAL(clicked()), info.get(), SLOT(ControlChanged()));
	// The list shares ownership of the info. Without this entry it would be destroyed at the end
	// of the method and both connections would go with it.
	rows.push_back(info);

	box->addWidget(edit);
	box->addWidget(button);
	return holder;
}

void VTOWidgetInfo::MobileNameClicked()
{
	OBSSourceAutoRelease source = view->GetSource();
	// A true result asks for a refresh. It is queued so that it runs from the event loop, after
	// the click that led here has been fully handled, and not in the middle of it.
	if (vto_property_mobile_name_button_clicked(property, source))
		QMetaObject::invokeMethod(view, "RefreshProperties", Qt::QueuedConnection);
}

// Icon and text are independent: either may be missing, and with both empty the holder is returned
// with nothing in it.
QWidget *VTOPropertiesView::AddMobileState(obs_property_t *property)
{
	auto *holder = new QWidget(this);
	auto *box = new QHBoxLayout(holder);
	box->setAlignment(Qt::AlignLeft);
	box->setSpacing(5);
	box->setContentsMargins(0, 0, 0, 0);
	const QString image = QString::fromUtf8(vto_property_mobile_state_image_url(property));
	const QString state = QString::fromUtf8(vto_property_mobile_state_value(property));
	if (!image.isEmpty()) {
		auto *icon = new QLabel;
		icon->setPixmap(vto_load_svg(image, QSize(18, 18)));
		box->addWidget(icon);
	}
	if (!state.isEmpty()) {
		auto *text = new QLabel(state);
		text->setObjectName(QStringLiteral("veltoMobileLabelStatus"));
		box->addWidget(text);
	}
	return holder;
}

// Adds a row with the current state and a button that asks the frontend to show the virtual
// background. The label goes back to the caller through the pointer, which stays untouched when
// there is no layout. Clicking the button does not change the state text; that waits for
// PropertyUpdateNotify.
void VTOPropertiesView::AddCameraVirtualBackgroundState(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	if (!layout)
		return;
	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	auto *holder = new QWidget;
	holder->setObjectName(QStringLiteral("cameraVirtualBackground"));
	auto *box = new QHBoxLayout(holder);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(20);

	// A copy of the name, because the lambda below runs long after this method has returned.
	const std::string name = obs_property_name(property);
	OBSSourceAutoRelease source = GetSource();
	auto *state = new QLabel(camera_rows_state_text(camera_rows_state(source, name.c_str())), holder);
	state->setObjectName(QStringLiteral("cameraVirtualBackgroundState"));
	auto *button = new CameraVirtualBackgroundStateButton(
		camera_rows_text("CameraProperties.VirtualBackgroundState.State.Button"), holder,
		camera_rows_show_virtual_background);
	box->addWidget(state);
	box->addWidget(button);
	box->addStretch();

	auto info = std::make_shared<VTOWidgetInfo>(this, property, holder);
	rows.push_back(info);
	const QPointer<VTOPropertiesView> self(this);
	// The state label is the connection's context, so the lambda is dropped when the label dies.
	// If the view is gone, the null source reads as state 0 and the text says none.
	connect(info.get(), &VTOWidgetInfo::PropertyUpdateNotify, state, [self, state, name] {
		OBSSourceAutoRelease current = self ? self->GetSource() : nullptr;
		state->setText(camera_rows_state_text(camera_rows_state(current, name.c_str())));
	});
	AddRowSpacing(VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE, layout);
	layout->addRow(*label, holder);
}

// Creates the picker through the frontend and starts it from the stored choice. The picker's
// signals go to a VTOWidgetInfo, whose slots write the settings. Without a layout or frontend
// callbacks nothing is added.
void VTOPropertiesView::AddVirtualBackgroundResource(obs_property_t *property, QVBoxLayout *layout)
{
	if (!layout)
		return;
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	if (!callbacks)
		return;
	const bool motionEnabled = obs_data_get_bool(settings, "motion_enabled");
	const bool resource = obs_data_get_bool(settings, "velto_resource");
	const long long itemType = obs_data_get_int(settings, "item_type");
	const QString itemId = QString::fromUtf8(obs_data_get_string(settings, "item_id"));
	// Handed to the creator, which may run it before the picker is returned. The picker is known
	// here only as a QWidget, so the connections go by signature text: a changed signal or slot
	// signature still compiles and fails only at run time.
	auto init = [this, property](QWidget *picker) {
		if (!picker)
			return;
		connect(picker, SIGNAL(filterButtonClicked()), this, SLOT(OnVirtualBackgroundResourceOpenFilter()));
		auto info = std::make_shared<VTOWidgetInfo>(this, property, picker);
		rows.push_back(info);
		connect(picker, SIGNAL(checkState(bool)), info.get(),
			SLOT(VirtualBackgroundResourceMotionDisabledChanged(bool)));
		connect(picker,
			SIGNAL(currentResourceChanged(QString, int, QString, QString, QString, bool, QString, QString)),
			info.get(),
			SLOT(VirtualBackgroundResourceSelected(QString, int, QString, QString, QString, bool, QString,
							       QString)));
		connect(picker, SIGNAL(deleteCurrentResource(QString)), info.get(),
			SLOT(VirtualBackgroundResourceDeleted(QString)));
		connect(picker, SIGNAL(removeAllMyResource(QStringList)), info.get(),
			SLOT(VirtualBackgroundMyResourceDeleteAll(QStringList)));
	};
	QWidget *picker = callbacks->vto_create_virtual_background_resource_widget(
		nullptr, init, true, itemId, !motionEnabled, itemType == 1 && resource);
	if (!picker) {
		log_warn(false, k_camera_rows_module, __FILE__, __LINE__,
			 "virtual-background picker unavailable; the page shows no picker");
		return;
	}
	layout->addWidget(picker, 1);
}

void VTOWidgetInfo::VirtualBackgroundResourceMotionDisabledChanged(bool motionDisabled)
{
	// The picker reports motion as disabled while the settings keep it as enabled, so
	// checkState(true) stores false.
	obs_data_set_bool(view->GetSettings(), "motion_enabled", !motionDisabled);
	ControlChanged();
}

// Writes the whole choice before the single ControlChanged call, so whoever reacts to the change
// never sees the new id beside the old paths. The two foreground paths are accepted only to match
// the picker's signal and are not stored.
void VTOWidgetInfo::VirtualBackgroundResourceSelected(const QString &itemId, int type, const QString &resourcePath,
						      const QString &staticImgPath, const QString &thumbnailPath,
						      bool veltoResource, const QString &foregroundPath,
						      const QString &foregroundStaticImgPath)
{
	(void)foregroundPath;
	(void)foregroundStaticImgPath;
	vto_ui_step(false, k_camera_rows_module, "property-window:virtual background resource", "Click", __FILE__,
		    __LINE__);
	obs_data_t *data = view->GetSettings();
	obs_data_set_bool(data, "velto_resource", veltoResource);
	obs_data_set_string(data, "item_id", itemId.toUtf8().constData());
	obs_data_set_int(data, "item_type", type);
	// Paths of velto resources are stored relative to the configuration folder when they lie below
	// it; the user's own files keep the path they came with. The returned byte array lives until
	// the end of each statement, long enough for constData().
	auto stored = [veltoResource](const QString &path) {
		return (veltoResource ? camera_rows_relative_config_path(path) : path).toUtf8();
	};
	obs_data_set_string(data, "file_path", stored(resourcePath).constData());
	obs_data_set_string(data, "image_file_path", stored(staticImgPath).constData());
	obs_data_set_string(data, "thumbnail_file_path", stored(thumbnailPath).constData());
	ControlChanged();
}

namespace {

// Resets the choice to the values of nothing selected. The motion_enabled flag is left alone, and
// the thumbnail path goes only when asked for.
void camera_rows_clear_choice(obs_data_t *data, bool withThumbnail)
{
	obs_data_set_bool(data, "velto_resource", false);
	obs_data_set_string(data, "item_id", "");
	obs_data_set_int(data, "item_type", 0);
	obs_data_set_string(data, "file_path", "");
	obs_data_set_string(data, "image_file_path", "");
	if (withThumbnail)
		obs_data_set_string(data, "thumbnail_file_path", "");
}

} // namespace

// There are three outcomes. With nothing chosen only reloadOldSettings is emitted; with another
// item chosen nothing happens; with the deleted item chosen the choice is cleared, the signal is
// emitted and the change is reported.
void VTOWidgetInfo::VirtualBackgroundResourceDeleted(const QString &itemId)
{
	obs_data_t *data = view->GetSettings();
	const QString current = QString::fromUtf8(obs_data_get_string(data, "item_id"));
	// Another item's deletion leaves the choice as it is; what a Cancel
	// brings back is checked when it does (VTOBasicProperties).
	if (current.isEmpty()) {
		emit view->reloadOldSettings();
		return;
	}
	if (current != itemId)
		return;
	// Cleared before the signal, so a directly connected slot already finds the empty choice.
	camera_rows_clear_choice(data, true);
	emit view->reloadOldSettings();
	ControlChanged();
}

// Follows the same three outcomes as a single deletion, with the chosen id looked up in the list
// of removed ids. Here the stored thumbnail path survives the clearing.
void VTOWidgetInfo::VirtualBackgroundMyResourceDeleteAll(const QStringList &itemIds)
{
	obs_data_t *data = view->GetSettings();
	const QString current = QString::fromUtf8(obs_data_get_string(data, "item_id"));
	if (current.isEmpty()) {
		emit view->reloadOldSettings();
		return;
	}
	// Ids are compared exactly, including case. A choice that is not among the removed items stays
	// as it is.
	if (!itemIds.contains(current, Qt::CaseSensitive))
		return;
	camera_rows_clear_choice(data, false);
	emit view->reloadOldSettings();
	ControlChanged();
}
