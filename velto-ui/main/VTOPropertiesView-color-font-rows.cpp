// The small object rows: a colour that can be switched off, a colour with
// an opacity, and a font family with its weight.

#include "VTOPropertiesView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "slider-ignore-scroll.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOColorDialogView.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>

#include <functional>

namespace {

constexpr const char *k_object_rows_module = "main/property";

// A copy of the stored object, changed by change and stored back.
void rewrite_object(obs_data_t *settings, const char *name, const std::function<void(obs_data_t *)> &change)
{
	// obs_data_get_obj hands out the stored object itself, so changing it directly would alter it
	// for everyone holding a reference. A missing object is no error: the copy starts empty and
	// ends up with just the keys that change sets.
	OBSDataAutoRelease stored = obs_data_get_obj(settings, name);
	OBSDataAutoRelease copy = obs_data_create();
	if (stored)
		obs_data_apply(copy, stored);
	change(copy);
	// The settings take their own reference, so the automatic release of copy at the end does not
	// destroy the stored object.
	obs_data_set_obj(settings, name, copy);
}

QString simple_font_family(const QString &family)
{
	// Both spellings name one font. A stored Korean name becomes Malgun Gothic on an English
	// system, and the English one becomes Korean on a Korean system, so one font is not shown
	// under two names.
	if (family == QLatin1String("Malgun Gothic") || family == QStringLiteral("맑은 고딕"))
		return QLocale::system().language() == QLocale::Korean ? QStringLiteral("맑은 고딕")
								       : QStringLiteral("Malgun Gothic");
	return family;
}

} // namespace

// Lays out a check box in the label column and a colour swatch with its button in the field
// column. Both edit the same stored object, yet each has its own VTOWidgetInfo; StoreColorCheckbox
// tells them apart by the control's object name. The label pointer is not filled in, since the
// check box takes the label's place.
void VTOPropertiesView::AddColorCheckbox(obs_property_t *property, QFormLayout *layout, QLabel **)
{
	if (!layout)
		return;
	const char *name = obs_property_name(property);
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	const bool enabled = obs_data_get_bool(object, "is_enable");
	const QString tip = QString::fromUtf8(
		obs_property_long_description(property) ? obs_property_long_description(property) : "");
	auto *button = new QPushButton;
	auto *colorLabel = new QLabel;
	auto *check = new VTOCheckBox(QString::fromUtf8(obs_property_description(property)));
	auto *box = new QHBoxLayout;

	colorLabel->setObjectName(QStringLiteral("baseColorLabel"));
	QColor color = ColorFromSetting(uint32_t(obs_data_get_int(object, "color_val")));
	// The swatch and its hex text show the colour without its stored alpha.
	color.setAlpha(255);
	button->setProperty("themeID", QStringLiteral("settingsButtons"));
	button->setText(lookup_text("Basic.PropertiesWindow.SelectColor"));
	button->setToolTip(tip);
	button->setStyleSheet(QStringLiteral("font-weight:bold;"));
	colorLabel->setFrameStyle(QFrame::Sunken | QFrame::Panel);
	colorLabel->setText(color.name(QColor::HexRgb));
	// Qt derives the window text colour from the given one, so the hex code stays readable: light
	// on a dark swatch, dark on a bright one.
	QPalette palette(color);
	colorLabel->setPalette(palette);
	colorLabel->setStyleSheet(QStringLiteral("background-color :%1; color: %2;")
					  .arg(palette.color(QPalette::Window).name(QColor::HexRgb))
					  .arg(palette.color(QPalette::WindowText).name(QColor::HexRgb)));
	colorLabel->setAutoFillBackground(true);
	colorLabel->setAlignment(Qt::AlignCenter);
	colorLabel->setToolTip(tip);
	box->setContentsMargins(0, 0, 0, 0);
	box->addWidget(colorLabel);
	box->addSpacing(10);
	box->addWidget(button);
	// Tied to the swatch and not to the button, although the button sends the clicks, so the
	// control seen when storing is the colour label.
	auto colorInfo = std::make_shared<VTOWidgetInfo>(this, property, colorLabel);
	rows.push_back(colorInfo);
	connect(button, &QPushButton::clicked, colorInfo.get(), &VTOWidgetInfo::UserOperation);
	connect(button, &QPushButton::clicked, colorInfo.get(), &VTOWidgetInfo::ControlChanged);

	check->setEnabled(true);
	check->setLayoutDirection(Qt::RightToLeft);
	check->setObjectName(QStringLiteral("formCheckBox"));
	// Set before toggled is connected further down, so that showing the stored value does not
	// count as a user's change.
	check->setChecked(enabled);
	colorLabel->setEnabled(enabled);
	button->setEnabled(enabled);
	// Only switches the swatch and button on or off. Storing the new state is left to checkInfo,
	// which listens to toggled.
	connect(check, &QCheckBox::clicked, colorLabel, [colorLabel, button](bool on) {
		colorLabel->setEnabled(on);
		button->setEnabled(on);
	});
	AddRowSpacing(vto_property_get_type(property), layout);
	layout->addRow(check, box);
	auto checkInfo = std::make_shared<VTOWidgetInfo>(this, property, check);
	rows.push_back(checkInfo);
	connect(check, &QCheckBox::toggled, checkInfo.get(), &VTOWidgetInfo::UserOperation);
	connect(check, &QCheckBox::toggled, checkInfo.get(), &VTOWidgetInfo::ControlChanged);
}

// Serves both controls of the row. The object name must stay the one given in AddColorCheckbox, or
// a toggle would end up in the colour picker. For the check box only is_enable is rewritten, so
// the colour survives being switched off.
bool VTOWidgetInfo::StoreColorCheckbox(const char *name)
{
	auto *owner = static_cast<VTOPropertiesView *>(view);
	if (control->objectName() == QLatin1String("formCheckBox")) {
		const bool on = qobject_cast<QCheckBox *>(control)->isChecked();
		rewrite_object(owner->GetSettings(), name,
			       [on](obs_data_t *copy) { obs_data_set_bool(copy, "is_enable", on); });
		owner->ApplyChangeNow(property);
		return true;
	}
	// A picked colour is committed by the pick itself; a cancelled one changes nothing.
	return PickColor(name, false);
}

// Builds a check box, a colour swatch with button, and an opacity slider paired with a spin box,
// all backed by one object with the keys color, enabled and alpha. Unlike AddColorCheckbox, the
// lambdas here write the object themselves and then call ControlChanged on the single info of the
// row.
void VTOPropertiesView::AddColorAlphaCheckbox(obs_property_t *property, QFormLayout *layout, QLabel **)
{
	if (!layout)
		return;
	const char *name = obs_property_name(property);
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	const long long color = obs_data_get_int(object, "color");
	const bool enabled = obs_data_get_bool(object, "enabled");
	const int alpha = int(obs_data_get_int(object, "alpha"));
	const bool propEnabled = obs_property_enabled(property);
	// The editors need both the stored switch and the property to be on; the check box itself
	// depends on the property alone.
	const bool active = enabled && propEnabled;

	auto *check = new VTOCheckBox(QString::fromUtf8(obs_property_description(property)));
	check->setLayoutDirection(Qt::RightToLeft);
	check->setObjectName(QStringLiteral("formCheckBox"));
	check->setChecked(enabled);
	check->setEnabled(propEnabled);

	auto *container = new QWidget;
	container->setObjectName(QStringLiteral("colorAlphaCheckboxWidget"));
	auto *outer = new QHBoxLayout(container);
	outer->setContentsMargins(0, 0, 0, 0);
	outer->setSpacing(20);
	auto *colorBox = new QHBoxLayout;
	colorBox->setContentsMargins(0, 0, 0, 0);
	colorBox->setSpacing(0);
	auto *colorLabel = new QLabel;
	colorLabel->setObjectName(QStringLiteral("colorAlphaCheckbox_colorLabel"));
	colorLabel->setEnabled(active);
	colorLabel->setAlignment(Qt::AlignCenter);
	PaintColorLabel(colorLabel, uint32_t(color), false);
	auto *colorButton = new QPushButton;
	colorButton->setObjectName(QStringLiteral("colorAlphaCheckbox_colorButton"));
	colorButton->setEnabled(active);
	colorBox->addWidget(colorLabel);
	colorBox->addWidget(colorButton);
	outer->addLayout(colorBox);

	auto *alphaBox = new QHBoxLayout;
	alphaBox->setContentsMargins(0, 0, 0, 0);
	alphaBox->setSpacing(20);
	auto *alphaLabel = new QLabel(QCoreApplication::translate("VTOPropertiesView", "textmotion.opacity"));
	alphaLabel->setObjectName(QStringLiteral("colorAlphaCheckbox_alphaLabel"));
	alphaLabel->setEnabled(active);
	alphaLabel->setAlignment(Qt::AlignCenter);
	auto *slider = new SliderIgnoreScroll(Qt::Horizontal);
	slider->setObjectName(QStringLiteral("colorAlphaCheckbox_alphaSlider"));
	slider->setEnabled(active);
	// The range comes before the value because Qt's default maximum is 99, which would turn a
	// stored 100 into 99. A stored value outside 0 to 100 is shown clamped, and showing it writes
	// nothing back, as no handler is connected yet.
	slider->setRange(0, 100);
	slider->setSingleStep(1);
	slider->setValue(alpha);
	auto *spin = new VTOSpinBox;
	spin->setObjectName(QStringLiteral("colorAlphaCheckbox_alphaSpinBox"));
	spin->setEnabled(active);
	spin->setSuffix(QStringLiteral("%"));
	spin->setRange(0, 100);
	spin->setSingleStep(1);
	spin->setValue(alpha);
	alphaBox->addWidget(alphaLabel);
	alphaBox->addWidget(slider, 1);
	alphaBox->addWidget(spin);
	outer->addLayout(alphaBox, 1);

	auto info = std::make_shared<VTOWidgetInfo>(this, property, check);
	rows.push_back(info);
	connect(check, &QCheckBox::toggled, info.get(), &VTOWidgetInfo::UserOperation);
	// The lambdas outlive this call, so they capture a copy of the name instead of the pointer.
	const QByteArray key(name);
	// The lambdas get a plain pointer, since rows owns the info. With the info as context as well,
	// the connections end when it is destroyed.
	VTOWidgetInfo *raw = info.get();
	connect(colorButton, &QPushButton::clicked, raw, [this, raw, key, colorLabel, property] {
		// The dialog runs its own event loop, in which the view may be destroyed. The guard is
		// tested before any member, label or info is touched again.
		const QPointer<VTOPropertiesView> self(this);
		// Read at the moment of the click, so the dialog opens with the colour stored now and not
		// with the one from when the row was built.
		OBSDataAutoRelease stored = obs_data_get_obj(settings, key.constData());
		OBSDataAutoRelease copy = obs_data_create();
		if (stored)
			obs_data_apply(copy, stored);
		QColor picked = VTOColorDialogView::getColor(
			ColorFromSetting(uint32_t(obs_data_get_int(copy, "color"))), this,
			QString::fromUtf8(obs_property_description(property)), QColorDialog::ColorDialogOptions());
		if (vto_get_app_exiting() || !self)
			return;
		// A cancelled dialog returns an invalid colour, and then the swatch and the color key keep
		// their old value.
		if (picked.isValid()) {
			picked.setAlpha(255);
			PaintColorLabel(colorLabel, ColorToSetting(picked), false);
			obs_data_set_int(copy, "color", ColorToSetting(picked));
		}
		obs_data_set_obj(settings, key.constData(), copy);
		raw->ControlChanged();
	});
	connect(slider, &QSlider::valueChanged, raw, [this, raw, key, spin](int v) {
		// Blocking stops the spin box from answering with its own valueChanged. Dragging the
		// slider to 40 thus shows 40 in both, stores alpha once and reports one change.
		const bool blocked = spin->blockSignals(true);
		spin->setValue(v);
		spin->blockSignals(blocked);
		rewrite_object(settings, key.constData(),
			       [v](obs_data_t *copy) { obs_data_set_int(copy, "alpha", v); });
		raw->ControlChanged();
	});
	connect(spin, &QSpinBox::valueChanged, raw, [this, raw, key, slider](int v) {
		// The mirror of the slider's handler: here the slider is moved silently and the spin box's
		// value is stored.
		const bool blocked = slider->blockSignals(true);
		slider->setValue(v);
		slider->blockSignals(blocked);
		rewrite_object(settings, key.constData(),
			       [v](obs_data_t *copy) { obs_data_set_int(copy, "alpha", v); });
		raw->ControlChanged();
	});
	// Qt emits toggled before clicked, so UserOperation has already run when this handler stores
	// the switch and reports the change. As clicked comes only from a click, setting the box from
	// code neither stores nor enables anything.
	connect(check, &QCheckBox::clicked, raw,
		[this, raw, key, colorLabel, colorButton, alphaLabel, slider, spin](bool on) {
			for (QWidget *w : {static_cast<QWidget *>(colorLabel), static_cast<QWidget *>(colorButton),
					   static_cast<QWidget *>(alphaLabel), static_cast<QWidget *>(slider),
					   static_cast<QWidget *>(spin)})
				w->setEnabled(on);
			rewrite_object(settings, key.constData(),
				       [on](obs_data_t *copy) { obs_data_set_bool(copy, "enabled", on); });
			raw->ControlChanged();
		});
	if (GetSourceId() == "velto_viewer_count_source")
		layout->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
	else
		AddRowSpacing(vto_property_get_type(property), layout);
	layout->addRow(check, container);
}

// Builds a family box and a weight box for one stored object. The family box first holds just the
// stored family and gets the full list later from the event loop, so the row does not wait for the
// fonts to be listed.
void VTOPropertiesView::AddFontSimple(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	if (!layout)
		return;
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	const QString family = simple_font_family(QString::fromUtf8(obs_data_get_string(object, "font-family")));
	const QString weight = QString::fromUtf8(obs_data_get_string(object, "font-weight"));
	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(10);
	auto *familyBox = new VTOComboBox;
	familyBox->setObjectName(QStringLiteral("FontCheckedFamilyBox"));
	familyBox->addItem(family);
	familyBox->setCurrentText(family);
	auto *weightBox = new VTOComboBox;
	weightBox->setObjectName(QStringLiteral("FontCheckedWidgetBox"));
	{
		const bool blocked = weightBox->blockSignals(true);
		FillFontStyles(family, weightBox);
		weightBox->setCurrentText(weight);
		weightBox->blockSignals(blocked);
	}
	// Refills the weights for the new family. Blocking keeps the refill from being stored as a
	// choice of weight. This connection is made before the one to ControlChanged below, so the
	// weights are already renewed when the family is stored.
	connect(familyBox, &QComboBox::currentIndexChanged, weightBox, [familyBox, weightBox](int i) {
		const bool blocked = weightBox->blockSignals(true);
		FillFontStyles(familyBox->itemText(i), weightBox);
		weightBox->blockSignals(blocked);
	});
	QMetaObject::invokeMethod(
		familyBox,
		[familyBox, family] {
			// By the time this queued call runs, the box is connected to ControlChanged.
			// Unblocked, clearing and refilling it would change the index and overwrite the stored
			// font without any action by the user.
			const bool blocked = familyBox->blockSignals(true);
			familyBox->clear();
			familyBox->addItems(QFontDatabase::families());
			// A stored family this machine lacks still shows as itself.
			if (!family.isEmpty() && familyBox->findText(family) < 0)
				familyBox->insertItem(0, family);
			familyBox->setCurrentText(family);
			familyBox->blockSignals(blocked);
		},
		Qt::QueuedConnection);
	// The numbers are stretch factors, not pixels: they divide whatever width there is at 292 to
	// 210.
	box->addWidget(familyBox, 292);
	box->addWidget(weightBox, 210);
	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	AddRowSpacing(vto_property_get_type(property), layout);
	layout->addRow(*label, box);
	for (QComboBox *combo : {static_cast<QComboBox *>(familyBox), static_cast<QComboBox *>(weightBox)}) {
		// Each box gets its own info for the same property, and StoreFontSimple finds out by
		// object name which of the two has changed. They are connected only now, after the initial
		// values are set.
		auto info = std::make_shared<VTOWidgetInfo>(this, property, combo);
		connect(combo, &QComboBox::currentIndexChanged, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		combo->setEnabled(obs_property_enabled(property));
	}
}

// Stores the changed box's text into the font object and leaves its other keys as they were.
void VTOWidgetInfo::StoreFontSimple(const char *name)
{
	obs_data_t *settings = view->GetSettings();
	OBSDataAutoRelease stored = obs_data_get_obj(settings, name);
	// A missing object is only logged. The method goes on, and rewrite_object then creates the
	// object with the new values.
	if (!stored)
		log_warn(false, k_object_rows_module, __FILE__, __LINE__,
			 "property window:font checked, the font_obj is nil");
	auto *combo = qobject_cast<QComboBox *>(control);
	if (!combo)
		return;
	const QString text = combo->currentText();
	const bool family = combo->objectName() == QLatin1String("FontCheckedFamilyBox");
	// Capturing by reference is fine here because rewrite_object calls the function before it
	// returns and does not keep it.
	rewrite_object(settings, name, [&](obs_data_t *copy) {
		if (family) {
			// Weights differ between families, so a new family also resets the weight to its first
			// style: with the styles Regular and Bold, Regular is stored. A family without styles
			// stores an empty weight.
			const QStringList styles = QFontDatabase::styles(text);
			obs_data_set_string(copy, "font-family", text.toUtf8().constData());
			obs_data_set_string(copy, "font-weight",
					    styles.isEmpty() ? "" : styles.first().toUtf8().constData());
		} else {
			obs_data_set_string(copy, "font-weight", text.toUtf8().constData());
		}
	});
	vto_ui_step(false, k_object_rows_module, family ? "property window:family" : "property window:font-weight ",
		    "Click", __FILE__, __LINE__);
}
