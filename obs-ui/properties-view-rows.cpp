// The value rows of the properties view: check box, number, text and path.

#include "properties-view.hpp"

#include "double-slider.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "plain-text-edit.hpp"
#include "qt-wrappers.hpp"
#include "slider-ignore-scroll.hpp"

#include <host-api/cam-deck.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>

#include <cmath>

namespace {
constexpr const char *k_module = "main/property";
} // namespace

// The stored state is set before the signal is attached, so filling the box in is not taken for an
// edit.
QWidget *OBSPropertiesView::AddBoolRow(obs_property_t *property)
{
	const char *name = obs_property_name(property);
	auto *check = new VTOCheckBox(QString::fromUtf8(obs_property_description(property)));
	check->setObjectName(QStringLiteral("checkbox"));
	check->setChecked(obs_data_get_bool(settings, name));
	const std::string id = GetSourceId();
	if (id == "velto_audio_visualizer_source") {
		check->setObjectName(QStringLiteral("tmLabel"));
	} else if (strcmp(name, "use_custom_audio_device") == 0 && (id == "velto_lens" || id == "velto_lens_mobile")) {
		QString program;
		// This device choice can be changed only while the cam program is installed; the stored
		// state is still shown.
		check->setEnabled(vto_is_install_cam_deck(program));
	}
	return AttachRowInfo(property, check, SIGNAL(stateChanged(int)));
}

// Adds its own row, unlike the methods that return a widget for the caller to place. The label
// goes back through the out parameter, which must not be null, and is made even when there is no
// layout.
void OBSPropertiesView::AddIntRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	const obs_number_type numberType = obs_property_int_type(property);
	const int value = int(obs_data_get_int(settings, name));
	const int minimum = obs_property_int_min(property);
	const int maximum = obs_property_int_max(property);
	const int step = obs_property_int_step(property);
	const bool enabled = obs_property_enabled(property);

	auto *box = new QHBoxLayout;
	auto *spin = new VTOSpinBox;
	spin->makeTextVCenter();
	spin->setObjectName(QStringLiteral("spinBox"));
	spin->setEnabled(enabled);
	// The range must come before the value: a QSpinBox starts at 0 to 99 and clamps, so setting
	// 500 first would leave 99. A stored value outside the property's range is shown clamped,
	// while the setting keeps it until the next change.
	spin->setMinimum(minimum);
	spin->setMaximum(maximum);
	spin->setSingleStep(step);
	spin->setValue(value);
	spin->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	spin->setSuffix(QString::fromUtf8(obs_property_int_suffix(property)));

	// The row belongs to the spin box alone. A slider has no handler of its own and is stored by
	// way of the spin box, so one move is stored once.
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, spin);
	if (numberType == OBS_NUMBER_SLIDER) {
		auto *slider = new SliderIgnoreScroll;
		slider->setMinimum(minimum);
		slider->setMaximum(maximum);
		slider->setPageStep(step);
		slider->setValue(value);
		slider->setOrientation(Qt::Horizontal);
		slider->setEnabled(enabled);
		box->addWidget(slider);
		box->addSpacing(20);
		// The two connections do not loop, because setting an unchanged value emits nothing.
		// Dragging the slider from 5 to 7 sets the spin box to 7, which sets the slider to 7, and
		// there it ends.
		connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
		connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
	}
	// Connected after both controls have their values, so building the row stores nothing.
	connect(spin, SIGNAL(valueChanged(int)), info.get(), SLOT(ControlChanged()));
	box->addWidget(spin);

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	AddRowSpacing(OBS_PROPERTY_INT, layout);
	if (layout)
		layout->addRow(*label, box);
	NoteFocus(property, spin);
}

void OBSPropertiesView::AddFloatRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	const obs_number_type numberType = obs_property_float_type(property);
	const double value = obs_data_get_double(settings, name);
	const double minimum = obs_property_float_min(property);
	const double maximum = obs_property_float_max(property);
	const double step = obs_property_float_step(property);
	const bool enabled = obs_property_enabled(property);

	auto *box = new QHBoxLayout;
	auto *spin = new VTODoubleSpinBox;
	spin->setObjectName(QStringLiteral("spinBox"));
	if (!enabled)
		spin->setEnabled(false);
	// As many decimals as the step needs, at most 8.
	if (step < 1.0)
		spin->setDecimals(std::min(int(std::log10(1.0 / step) + 0.99), 8));
	// The decimals above have to be set before the range and value, which QDoubleSpinBox rounds to
	// them: at its default of 2, a minimum of 0.001 would become 0. A step of 0.05 gives int(1.30
	// + 0.99) = 2 decimals, and 0.001 gives 3. Steps of 1 or more keep the default.
	spin->setMinimum(minimum);
	spin->setMaximum(maximum);
	spin->setSingleStep(step);
	spin->setValue(value);
	spin->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	spin->setSuffix(QString::fromUtf8(obs_property_float_suffix(property)));

	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, spin);
	if (numberType == OBS_NUMBER_SLIDER) {
		auto *slider = new DoubleSlider;
		slider->SetDoubleRange(minimum, maximum, step, value);
		slider->setOrientation(Qt::Horizontal);
		if (!enabled)
			slider->setEnabled(false);
		box->addWidget(slider);
		box->addSpacing(20);
		// As with whole numbers, the spin box stands between slider and setting, so a slider
		// position is rounded to the spin box's decimals before it is stored.
		connect(slider, &DoubleSlider::doubleValChanged, spin, &QDoubleSpinBox::setValue);
		connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), slider, &DoubleSlider::setDoubleVal);
	}
	connect(spin, SIGNAL(valueChanged(double)), info.get(), SLOT(ControlChanged()));
	box->addWidget(spin);

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	AddRowSpacing(OBS_PROPERTY_FLOAT, layout);
	if (layout)
		layout->addRow(*label, box);
	NoteFocus(property, spin);
}

// Returns a widget for the caller to place, or null when the row is already complete: password and
// information rows add themselves to the layout and set the label.
QWidget *OBSPropertiesView::AddTextRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	const QString value = QString::fromUtf8(obs_data_get_string(settings, name));
	const QString description = QString::fromUtf8(obs_property_description(property));
	const char *longDesc = obs_property_long_description(property);
	const obs_text_type textType = obs_property_text_type(property);

	if (textType == OBS_TEXT_MULTILINE) {
		auto *edit = new OBSPlainTextEdit(this, obs_property_text_monospace(property));
		edit->setPlainText(value);
		edit->setTabStopDistance(40.0);
		// textChanged also fires for changes made by code, so the text is filled in before this
		// connection exists.
		return AttachRowInfo(property, edit, SIGNAL(textChanged()));
	}

	if (textType == OBS_TEXT_PASSWORD) {
		auto *box = new QHBoxLayout;
		auto *edit = new VTOLineEdit(value);
		edit->setEchoMode(QLineEdit::Password);
		auto *show = new QPushButton(lookup_text("Show"));
		show->setCheckable(true);
		box->addWidget(edit);
		box->addWidget(show);
		// Tied to the edit, not the button, since both storing the text and switching the echo
		// mode work on the edit.
		std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, edit);
		connect(show, &QAbstractButton::toggled, info.get(), &WidgetInfo::TogglePasswordEcho);
		// The button is also the context object, so the connection ends with it and the captured
		// pointer cannot outlive it.
		connect(show, &QAbstractButton::toggled, show,
			[show](bool checked) { show->setText(lookup_text(checked ? "Hide" : "Show")); });
		*label = new QLabel(description);
		if (layout)
			layout->addRow(*label, box);
		AddRowSpacing(OBS_PROPERTY_TEXT, layout);
		edit->setToolTip(QString::fromUtf8(longDesc));
		// textEdited reports the user's typing and not setText, so text set by code is not stored
		// as an edit.
		connect(edit, SIGNAL(textEdited(const QString &)), info.get(), SLOT(ControlChanged()));
		NoteFocus(property, edit);
		return nullptr;
	}

	if (textType == OBS_TEXT_INFO) {
		// What is shown depends on two texts. A value with a long description shows the value and
		// puts the description behind a help icon; a value alone is shown beside its label. With
		// no value, the long description takes its place, and if that is missing too, the short
		// description fills the field and there is no separate label.
		auto *infoLabel = new QLabel(value);
		QWidget *field = infoLabel;
		if (infoLabel->text().isEmpty() && !longDesc) {
			infoLabel->setText(description);
		} else {
			*label = new QLabel(description);
		}
		if (longDesc && !infoLabel->text().isEmpty() && !value.isEmpty()) {
			infoLabel->setToolTip(QString::fromUtf8(longDesc));
			field = WrapWithHelpIcon(infoLabel, QString::fromUtf8(longDesc));
		} else if (longDesc) {
			infoLabel->setText(QString::fromUtf8(longDesc));
		}
		// Links open only after the same question as a URL button, and
		// only for web addresses.
		infoLabel->setOpenExternalLinks(false);
		// These flags replace the label's defaults: links answer to mouse and keyboard, but the
		// text cannot be selected.
		infoLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
		connect(infoLabel, &QLabel::linkActivated, this, &OBSPropertiesView::OpenInfoLink);
		infoLabel->setWordWrap(obs_property_text_info_word_wrap(property));
		QString objectName;
		switch (obs_property_text_info_type(property)) {
		case OBS_TEXT_INFO_WARNING:
			objectName = QStringLiteral("warningLabel");
			break;
		case OBS_TEXT_INFO_ERROR:
			objectName = QStringLiteral("errorLabel");
			break;
		default:
			objectName = QStringLiteral("infoLabel");
			break;
		}
		infoLabel->setObjectName(objectName);
		// The label gets the same object name as the text, so a style rule for warnings or errors
		// by that name covers both. It is still null when the description itself became the text.
		if (*label)
			(*label)->setObjectName(objectName);
		MakeRowInfo(property, infoLabel);
		if (layout) {
			layout->addItem(new QSpacerItem(22, 22, QSizePolicy::Fixed, QSizePolicy::Fixed));
			if (*label)
				layout->addRow(*label, field);
			else
				layout->addRow(static_cast<QWidget *>(nullptr), field);
			layout->addItem(new QSpacerItem(22, 22, QSizePolicy::Fixed, QSizePolicy::Fixed));
		}
		return nullptr;
	}

	auto *edit = new VTOLineEdit(value);
	edit->setToolTip(QString::fromUtf8(longDesc));
	edit->setObjectName(QStringLiteral("lineedit"));
	const char *placeholder = vto_property_get_placeholder(property);
	if (placeholder && *placeholder)
		edit->setPlaceholderText(QString::fromUtf8(placeholder));
	return AttachRowInfo(property, edit, SIGNAL(textEdited(const QString &)));
}

void OBSPropertiesView::OpenInfoLink(const QString &link)
{
	// Strict mode refuses a malformed address, where the tolerant default would try to repair it.
	const QUrl url(link, QUrl::StrictMode);
	if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "An information text's link that is no web address was not opened");
		return;
	}
	const QString text = lookup_text("Basic.PropertiesView.UrlButton.Text") + QStringLiteral("\n\n") +
			     lookup_text("Basic.PropertiesView.UrlButton.Text.Url").arg(link);
	// No is the default button, so pressing Enter by habit does not open the link. The question
	// shows the address as written in the text.
	const auto answer = message_box_question(window(), lookup_text("Basic.PropertiesView.UrlButton.OpenUrl"), text,
						 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
	if (answer == QMessageBox::Yes)
		QDesktopServices::openUrl(url);
}

void OBSPropertiesView::AddPathRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	auto *box = new QHBoxLayout;
	auto *edit = new VTOLineEdit;
	edit->setObjectName(QStringLiteral("lineedit"));
	auto *browse = new QPushButton(lookup_text("Browse"));
	if (!obs_property_enabled(property)) {
		edit->setEnabled(false);
		browse->setEnabled(false);
	}
	browse->setProperty("themeID", QStringLiteral("settingsButtons"));
	edit->setText(QString::fromUtf8(obs_data_get_string(settings, name)));
	// The path changes through the dialog alone; typing is not possible, so the edit needs no
	// handler.
	edit->setReadOnly(true);
	edit->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	box->addWidget(edit);
	box->addWidget(browse);
	// The row holds the edit although the browse button triggers it: PickPath starts from the
	// edit's text and puts the chosen path there.
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, edit);
	connect(browse, SIGNAL(clicked()), info.get(), SLOT(ControlChanged()));
	AddRowSpacing(OBS_PROPERTY_PATH, layout);
	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	if (layout)
		layout->addRow(*label, box);
	NoteFocus(property, browse);
}

// A widget that is not a check box leaves the setting untouched; the number handlers below guard
// themselves the same way.
void WidgetInfo::StoreBool(const char *name)
{
	auto *check = qobject_cast<QCheckBox *>(widget);
	if (!check)
		return;
	obs_data_set_bool(view->settings, name, check->isChecked());
	if (strcmp(name, "use_custom_audio_device") == 0 && view->IsLensSource()) {
		// Held for the length of the block, so the name stays valid while it is logged.
		OBSSourceAutoRelease source = view->GetSource();
		log_info(false, k_module, __FILE__, __LINE__,
			 "source [%s] use_custom_audio_device value changed to : %d", obs_source_get_name(source),
			 int(check->isChecked()));
	}
}

void WidgetInfo::StoreInt(const char *name)
{
	if (auto *spin = qobject_cast<QSpinBox *>(widget))
		obs_data_set_int(view->settings, name, spin->value());
}

void WidgetInfo::StoreFloat(const char *name)
{
	if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
		obs_data_set_double(view->settings, name, spin->value());
}

// Serves both kinds of text control. Multi-line text is stored whole; the length limit applies to
// single-line edits, and a limit of 0 or less means none.
void WidgetInfo::StoreText(const char *name)
{
	if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
		obs_data_set_string(view->settings, name, plain->toPlainText().toUtf8().constData());
		return;
	}
	auto *edit = qobject_cast<QLineEdit *>(widget);
	if (!edit)
		return;
	const int limit = vto_property_get_length_limit(property);
	QString text = edit->text();
	if (limit > 0 && text.size() > limit) {
		// Never half a surrogate pair: the cut may come in under the limit.
		qsizetype keep = limit;
		// The limit counts UTF-16 units, and an emoji takes two. With a limit of 5, "abcd"
		// followed by an emoji has 6 units; units 4 and 5 are its two halves, so keep drops to 4
		// and the emoji goes as a whole. Reading at(keep) is in range because the text is longer
		// than the limit.
		if (text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
			--keep;
		text.truncate(keep);
		// Read before setText, which moves the cursor to the end. It is held to the new length, so
		// typing in the middle of a full field does not make the cursor jump.
		const int cursor = std::min(edit->cursorPosition(), int(keep));
		// Shortening the text is part of this store, so listeners to the edit do not hear of it as
		// another change.
		const QSignalBlocker blocker(edit);
		edit->setText(text);
		edit->setCursorPosition(cursor);
	}
	obs_data_set_string(view->settings, name, text.toUtf8().constData());
}

// True only when a path was chosen and stored; a cancelled dialog or a view that has gone gives
// false and changes nothing.
bool WidgetInfo::PickPath(const char *name)
{
	auto *lineEdit = qobject_cast<QLineEdit *>(widget);
	if (!lineEdit || !viewGuard)
		return false;
	// The dialog runs the event loop: the form may be rebuilt or the view
	// closed meanwhile, so nothing of this row is used without a check.
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	// Turns null when the edit is destroyed, which is how a rebuild during the dialog is noticed
	// afterwards.
	const QPointer<QLineEdit> edit(lineEdit);
	// The name and the property's texts are copied before the dialog opens, because a rebuild may
	// free the property they come from. After the dialog, the old property must not be read again.
	const QByteArray nameCopy(name);
	const QString description = QString::fromUtf8(obs_property_description(property));
	const obs_path_type type = obs_property_path_type(property);
	const QString filter = QString::fromUtf8(obs_property_path_filter(property));
	// The dialog starts from the path now shown, or from the property's default when there is
	// none.
	QString start = edit->text();
	if (start.isEmpty())
		start = QString::fromUtf8(obs_property_path_default_path(property));
	QString path;
	switch (type) {
	case OBS_PATH_DIRECTORY:
		path = select_directory_dialog(view, description, start);
		break;
	case OBS_PATH_FILE:
		path = open_file_dialog(view, description, start, filter);
		break;
	case OBS_PATH_FILE_SAVE:
		path = save_file_dialog(view, description, start, filter);
		break;
	}
	// The guard has to be tested again before the view's rows or settings are touched, as the view
	// may have closed while the dialog was open.
	if (path.isEmpty() || !viewGuard)
		return false;
	QLineEdit *shown = edit.data();
	if (!shown) {
		// Rebuilt meanwhile: the new row of the same name shows the path.
		for (const auto &row : view->rows) {
			auto *rowEdit = qobject_cast<QLineEdit *>(row->Widget());
			if (rowEdit && nameCopy == obs_property_name(row->Property())) {
				shown = rowEdit;
				break;
			}
		}
	}
	// If no row shows this name any more, the path is still stored. Setting the text does not
	// start another pick, as the row listens to its button.
	if (shown)
		shown->setText(path);
	obs_data_set_string(view->settings, nameCopy.constData(), path.toUtf8().constData());
	return true;
}

// Changes how the text is displayed; neither the text nor the setting is touched.
void WidgetInfo::TogglePasswordEcho(bool show)
{
	if (auto *edit = qobject_cast<QLineEdit *>(widget))
		edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}
