// The text-motion text rows: the template's editable texts, which also
// decide whether the dialog may be confirmed, and its typography.

#include "VTOPropertiesView.h"
#include "VTOTextAlignButton.h"

#include "locale.hpp"

#include <libjournal/journal.h>
#include <libobs-vto/text-motion-kinds.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>

#include <QButtonGroup>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTextCursor>

#include <memory>

namespace {

// Builds the rows for editable texts, typography and motion, and stores what the user changes in
// them. The values of a row mostly sit in one nested settings object under the property's name. A
// row reads that object to set up its controls; the matching Store method copies the listed keys
// into a new object, changes what the control stands for and puts the new object in place of the
// old. The control's object name, and for sliders an index property, tells the Store method which
// value changed, so names given while building must match those tested while storing. The text
// editors also drive okButtonControl.
constexpr const char *k_text_rows_module = "main/property";
constexpr int k_text_limit = 200;

// For the names listed here the editors are disabled and the dialog may be confirmed whatever the
// texts hold. A missing name reads as an empty string in libobs, so the comparison needs no null
// test.
bool tm_fixed_template(obs_data_t *settings)
{
	const char *name = obs_data_get_string(settings, "templateName");
	for (const char *fixed : {"poweredbyVELTOLive", "freeshipping", "notice1"})
		if (strcmp(name, fixed) == 0)
			return true;
	return false;
}

QLabel *tm_sub_label(const char *key)
{
	auto *label = new QLabel(lookup_text(key));
	label->setObjectName(QStringLiteral("subLabel"));
	return label;
}

void tm_text_spacer(QFormLayout *layout, int width, int height)
{
	layout->addItem(new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// A group ends on its line; then its header over its rows.
void tm_close_group(QFormLayout *layout, QLabel *header, QFormLayout *inner)
{
	// The line becomes the last row of the inner form, so callers add their own rows before they
	// call this.
	auto *separator = new QFrame;
	separator->setObjectName(QStringLiteral("horiLine"));
	inner->addRow(separator);
	tm_text_spacer(layout, 10, 20);
	layout->addRow(header);
	tm_text_spacer(layout, 10, 27);
	layout->addRow(inner);
}

void tm_step(const char *text)
{
	vto_ui_step(false, k_text_rows_module, text, "Click", __FILE__, __LINE__);
}

} // namespace

void VTOPropertiesView::AddTMTextContentRow(obs_property_t *property, QFormLayout *layout)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(6);
	// The number of editors comes from the stored object. A count of 0 leaves the box empty, and
	// AddTMContentEditors then reports the texts as complete.
	AddTMContentEditors(property, int(obs_data_get_int(object, "text-count")), object, box);
	layout->addRow(box);
	tm_text_spacer(layout, 10, 5);
}

void VTOPropertiesView::AddTMContentEditors(obs_property_t *property, int count, obs_data_t *object, QHBoxLayout *box)
{
	const bool fixed = tm_fixed_template(settings);
	bool allFilled = true;
	for (int i = 1; i <= count; ++i) {
		// Counting starts at 1 to match the keys: the first editor reads text-content-1 and is
		// named plainTextEdit_1. OnTMContentEdited and StoreTMTextContent tell the editors apart
		// by that name.
		const QString key = QStringLiteral("text-content-%1").arg(i);
		const QString text = QString::fromUtf8(obs_data_get_string(object, key.toUtf8().constData()));
		auto *editor = new QPlainTextEdit(text);
		editor->setObjectName(QStringLiteral("%1_%2").arg(QStringLiteral("plainTextEdit")).arg(i));
		editor->setFrameShape(QFrame::NoFrame);
		editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		editor->setEnabled(!fixed);
		// Each editor has its own info for the same property, so the Store method finds the edited
		// text in its control.
		auto info = std::make_shared<VTOWidgetInfo>(this, property, editor);
		rows.push_back(info);
		connect(editor, &QPlainTextEdit::textChanged, info.get(),
			[this, editor, raw = info.get()] { OnTMContentEdited(editor, raw); });
		box->addWidget(editor);
		// A text of blanks counts as empty, and one empty text is enough to hold back the
		// confirmation.
		allFilled = allFilled && !text.trimmed().isEmpty();
	}
	const bool enable = fixed || allFilled;
	// The signal is queued and so goes out after the current call has returned to the event loop.
	// With the view as context it is dropped if the view is destroyed first.
	QMetaObject::invokeMethod(
		this, [this, enable] { emit okButtonControl(enable); }, Qt::QueuedConnection);
}

// Handles one keystroke or paste in three steps: cut the text to the limit, tell the dialog
// whether it may be confirmed, then store the change.
void VTOPropertiesView::OnTMContentEdited(QPlainTextEdit *editor, VTOWidgetInfo *info)
{
	// The size counts UTF-16 units, so an emoji outside the basic plane takes two of the 200. A
	// paste that makes 203 units is cut to its first 200.
	if (editor->toPlainText().size() > k_text_limit) {
		// setPlainText would emit textChanged and enter this method again, so signals are blocked
		// around it and the former state is restored. It also puts the cursor at the start, hence
		// the move to the end.
		const bool blocked = editor->blockSignals(true);
		editor->setPlainText(editor->toPlainText().left(k_text_limit));
		editor->moveCursor(QTextCursor::End);
		editor->blockSignals(blocked);
	}
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(info->Property()));
	bool hasOther = false;
	QString other;
	// The other text comes from the settings, not from its editor. The first editor looks for a
	// second text when the count is 2, the second looks for the first while it is visible. With
	// "Hi" in the first and an empty second stored, the dialog can't be confirmed.
	if (editor->objectName() == QLatin1String("plainTextEdit_1") && obs_data_get_int(object, "text-count") == 2) {
		hasOther = true;
		other = QString::fromUtf8(obs_data_get_string(object, "text-content-2"));
	} else if (editor->objectName() == QLatin1String("plainTextEdit_2") && editor->isVisible()) {
		hasOther = true;
		other = QString::fromUtf8(obs_data_get_string(object, "text-content-1"));
	}
	const bool enable = !editor->toPlainText().trimmed().isEmpty() && (!hasOther || !other.isEmpty());
	// Listeners run inside the emit and may cause the rows to be dropped. The guard turns null in
	// that case and the store is skipped.
	const QPointer<VTOWidgetInfo> guard(info);
	emit okButtonControl(enable);
	if (guard)
		info->ControlChanged();
}

void VTOWidgetInfo::StoreTMTextContent(const char *name)
{
	auto *editor = qobject_cast<QPlainTextEdit *>(control);
	if (!editor)
		return;
	obs_data_t *settings = view->GetSettings();
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	// The new object starts empty, so a key that is not copied below is lost once it replaces the
	// old one. A new setting in this object has to be added to these lists.
	OBSDataAutoRelease fresh = obs_data_create();
	obs_data_set_int(fresh, "text-count", obs_data_get_int(object, "text-count"));
	for (const char *key : {"text-content-1", "text-content-2"})
		obs_data_set_string(fresh, key, obs_data_get_string(object, key));
	for (const char *key : {"text-content-change-1", "text-content-change-2"})
		obs_data_set_bool(fresh, key, obs_data_get_bool(object, key));
	const QByteArray text = editor->toPlainText().trimmed().toUtf8();
	// Both texts were copied above, so just the edited one is overwritten. An editor with any name
	// but plainTextEdit_2 is treated as the first. The change flag is set even if the trimmed text
	// is the same as before.
	const bool second = editor->objectName() == QLatin1String("plainTextEdit_2");
	obs_data_set_string(fresh, second ? "text-content-2" : "text-content-1", text.constData());
	obs_data_set_bool(fresh, second ? "text-content-change-2" : "text-content-change-1", true);
	obs_data_set_obj(settings, name, fresh);
}

// Adds the typography group as far as its flags allow: font, size, box size and alignment each
// have one, the letter case buttons are always there. Returns the header label, or null when the
// object has no font settings and nothing was added.
QLabel *VTOPropertiesView::AddTMTextRow(obs_property_t *property, QFormLayout *layout)
{
	const char *name = obs_property_name(property);
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	if (!obs_data_get_bool(object, "is-font-settings"))
		return nullptr;
	auto *header = new QLabel(QString::fromUtf8(obs_property_description(property)));
	auto *inner = new QFormLayout;
	inner->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	inner->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	inner->setHorizontalSpacing(20);
	inner->setVerticalSpacing(10);

	if (obs_data_get_bool(object, "is-font")) {
		inner->addRow(tm_sub_label("textmotion.font"),
			      AddFontBoxes(property, QString::fromUtf8(obs_data_get_string(object, "font-family")),
					   QString::fromUtf8(obs_data_get_string(object, "font-weight"))));
	}
	if (obs_data_get_bool(object, "is-font-size")) {
		auto *box = new QHBoxLayout;
		box->setContentsMargins(0, 0, 0, 0);
		box->setSpacing(20);
		// The numbers 0, 1 and 2 given to the slider lines match the index cases in StoreTMText:
		// font size, width and height.
		AddSliderLine(property, 0, vto_property_tm_text_min(property), vto_property_tm_text_max(property),
			      vto_property_tm_text_step(property), int(obs_data_get_int(object, "font-size")), box,
			      false, false, QString(), 0);
		inner->addRow(tm_sub_label("textmotion.size"), box);
	}
	if (obs_data_get_bool(object, "is-box-size")) {
		auto *box = new QHBoxLayout;
		box->setContentsMargins(0, 0, 0, 0);
		box->setSpacing(16);
		// Width and height are read from the source's settings themselves, not from the nested
		// object, and StoreTMText writes them back to the same place.
		AddSliderLine(property, 1, 0, 5000, 1, int(obs_data_get_int(settings, "width")), box, false, false,
			      lookup_text("textmotion.text.box.width"), 0);
		AddSliderLine(property, 2, 0, 5000, 1, int(obs_data_get_int(settings, "height")), box, false, false,
			      lookup_text("textmotion.text.box.height"), 0);
		inner->addRow(tm_sub_label("textmotion.text.box.size"), box);
	}

	auto *line = new QHBoxLayout;
	line->setAlignment(Qt::AlignLeft);
	line->setSpacing(10);
	const bool align = obs_data_get_bool(object, "is-h-aligin");
	if (align) {
		auto *alignBox = new QHBoxLayout;
		alignBox->setContentsMargins(0, 0, 0, 0);
		alignBox->setSpacing(1);
		auto *group = new QButtonGroup(this);
		group->setObjectName(QStringLiteral("group"));
		group->setExclusive(true);
		AddTMButtonLine(3, object, alignBox, group, 2, {"TMHLButton", "TMHCButton", "TMHRButton"}, false);
		// The stored number is the button's position, 0 to 2. A value outside that range finds no
		// button and leaves none checked.
		if (QAbstractButton *chosen = group->button(int(obs_data_get_int(object, "h-aligin"))))
			chosen->setChecked(true);
		auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
		connect(group, &QButtonGroup::idClicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		line->addLayout(alignBox, 292);
	}
	auto *caseBox = new QHBoxLayout;
	caseBox->setContentsMargins(0, 0, 0, 0);
	caseBox->setSpacing(1);
	caseBox->setAlignment(Qt::AlignLeft);
	auto *caseGroup = new QButtonGroup(this);
	caseGroup->setObjectName(QStringLiteral("group2"));
	// The group is not exclusive because both buttons may be off, which an exclusive group would
	// prevent. The stored letter is 0 for AA, 1 for aa and -1 for neither.
	caseGroup->setExclusive(false);
	const long long letter = obs_data_get_int(object, "letter");
	// Created before the buttons, since their connections below use it as context and call it.
	auto caseInfo = std::make_shared<VTOWidgetInfo>(this, property, caseGroup);
	rows.push_back(caseInfo);
	auto *upper = new TMTextAlignBtn(QStringLiteral("AA"), letter == 0, false);
	auto *lower = new TMTextAlignBtn(QStringLiteral("aa"), letter == 1, false);
	// Shared by both lambdas. click() emits at once, so turning the partner off runs the partner's
	// lambda in the middle of this one; the flag makes that inner call return early.
	auto turningOff = std::make_shared<bool>(false);
	for (auto [button, id] : {std::pair{upper, 0}, std::pair{lower, 1}}) {
		button->setObjectName(id == 0 ? QStringLiteral("AA") : QStringLiteral("aa"));
		caseGroup->addButton(button, id);
		caseBox->addWidget(button);
		TMTextAlignBtn *other = id == 0 ? lower : upper;
		// At most one of the pair is on: turning one on turns the other off.
		connect(button, &QPushButton::clicked, caseInfo.get(),
			[button, other, turningOff, raw = caseInfo.get()] {
				if (*turningOff)
					return;
				// With aa on and AA clicked, both states are on here. aa is then clicked off, its
				// own lambda returns, and ControlChanged runs once with just AA on. Without the
				// flag the change would be stored twice.
				if (button->clickState() && other->clickState()) {
					*turningOff = true;
					other->click();
					*turningOff = false;
				}
				raw->ControlChanged();
			});
	}
	// The stretch factors 292 and 210 are the ones AddFontBoxes uses, which gives the two lines
	// the same proportions.
	line->addLayout(caseBox, 210);
	inner->addRow(tm_sub_label(align ? "textmotion.align.transform" : "textmotion.transform"), line);

	inner->addItem(new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
	tm_close_group(layout, header, inner);
	return header;
}

// Makes a line of buttons whose ids are their positions. Kind 0 gives radio buttons, 1 push
// buttons, anything else TMTextAlignBtn, whose last argument is true for kind 2. The settings
// object is not used.
void VTOPropertiesView::AddTMButtonLine(int count, obs_data_t *, QHBoxLayout *box, QButtonGroup *group, int kind,
					const QStringList &names, bool withTexts)
{
	for (int i = 0; i < count; ++i) {
		const QString name = i < names.size() ? names.at(i) : QString();
		QAbstractButton *button = nullptr;
		if (kind == 0)
			button = new QRadioButton;
		else if (kind == 1)
			button = new QPushButton;
		else
			button = new TMTextAlignBtn(name, 0, kind == 2);
		button->setAutoExclusive(true);
		button->setCheckable(true);
		// Object names and texts are set just when there is one name for each button. With two
		// names for three buttons no button gets an object name, though a TMTextAlignBtn still
		// receives its name, or an empty one, in its constructor.
		if (names.size() == count) {
			button->setObjectName(name);
			if (withTexts)
				button->setText(name);
		}
		group->addButton(button, i);
		box->addWidget(button);
	}
}

QHBoxLayout *VTOPropertiesView::AddFontBoxes(obs_property_t *property, QString family, const QString &style,
					     QComboBox **familyOut)
{
	// Stored in either spelling; shown in the system language's.
	if (family == QLatin1String("Malgun Gothic") || family == QStringLiteral("맑은 고딕"))
		family = QLocale::system().language() == QLocale::Korean ? QStringLiteral("맑은 고딕")
									 : QStringLiteral("Malgun Gothic");
	auto *familyBox = new VTOComboBox;
	familyBox->setObjectName(QStringLiteral("tmFontBox"));
	// The box starts with the stored family as its single entry; the list of installed families
	// follows in the queued call below.
	familyBox->addItem(family);
	familyBox->setCurrentText(family);
	auto *styleBox = new VTOComboBox;
	styleBox->setObjectName(QStringLiteral("tmFontStyleBox"));
	// The styles have to be in the box before the stored one is selected. Both steps come before
	// the store connections further down, so setting up the row writes nothing.
	FillFontStyles(family, styleBox);
	styleBox->setCurrentText(style);
	// Connected ahead of ControlChanged, so after a change of family the style box is refilled
	// before the new family is stored.
	connect(familyBox, &QComboBox::currentTextChanged, styleBox,
		[styleBox](const QString &text) { FillFontStyles(text, styleBox); });
	QMetaObject::invokeMethod(
		familyBox,
		[familyBox, styleBox, family] {
			// Clearing and refilling would otherwise emit currentTextChanged and store families
			// the user never picked. Blocking also silences the link to the style box, so for an
			// empty stored family the styles of the entry now showing are filled in by hand.
			const bool blocked = familyBox->blockSignals(true);
			familyBox->clear();
			familyBox->addItems(QFontDatabase::families());
			if (!family.isEmpty())
				familyBox->setCurrentText(family);
			else
				FillFontStyles(familyBox->currentText(), styleBox);
			familyBox->blockSignals(blocked);
		},
		Qt::QueuedConnection);
	// Both boxes report for the same property; StoreTMText tells them apart by object name.
	for (QComboBox *combo : {static_cast<QComboBox *>(familyBox), static_cast<QComboBox *>(styleBox)}) {
		auto info = std::make_shared<VTOWidgetInfo>(this, property, combo);
		connect(combo, &QComboBox::currentTextChanged, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
	}
	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(10);
	box->addWidget(familyBox, 292);
	box->addWidget(styleBox, 210);
	// Callers that don't need the family box leave the pointer null.
	if (familyOut)
		*familyOut = familyBox;
	return box;
}

void VTOWidgetInfo::StoreTMText(const char *name)
{
	obs_data_t *settings = view->GetSettings();
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	OBSDataAutoRelease fresh = obs_data_create();
	// The present values are carried over first, so the branches below touch just what changed. As
	// the new object replaces the old one, a key missing from these three lists would be lost.
	for (const char *key : {"is-font-settings", "is-font", "is-font-size", "is-box-size", "is-h-aligin"})
		obs_data_set_bool(fresh, key, obs_data_get_bool(object, key));
	for (const char *key : {"font-family", "font-weight"})
		obs_data_set_string(fresh, key, obs_data_get_string(object, key));
	for (const char *key : {"font-size", "h-aligin", "letter"})
		obs_data_set_int(fresh, key, obs_data_get_int(object, key));

	const QString kind = control->objectName();
	const QVariant index = control->property("index");
	if (kind == QLatin1String("tmFontBox")) {
		const QString family = qobject_cast<QComboBox *>(control)->currentText();
		// The old weight may not exist in the new family, so the family's first style takes its
		// place. A family without styles stores an empty weight.
		const QStringList styles = QFontDatabase::styles(family);
		obs_data_set_string(fresh, "font-family", family.toUtf8().constData());
		obs_data_set_string(fresh, "font-weight", styles.isEmpty() ? "" : styles.first().toUtf8().constData());
		tm_step("property window:family ");
	} else if (kind == QLatin1String("tmFontStyleBox")) {
		obs_data_set_string(fresh, "font-weight",
				    qobject_cast<QComboBox *>(control)->currentText().toUtf8().constData());
		tm_step("property window:font-weight ");
	} else if ((kind == QLatin1String("spinBox") || kind == QLatin1String("slider")) && index.isValid()) {
		// Slider and spin box both write the value, but just the spin box logs a step, so moving
		// the slider adds none from here.
		const bool spin = kind == QLatin1String("spinBox");
		const int value = control->property("value").toInt();
		switch (index.toInt()) {
		case 0:
			obs_data_set_int(fresh, "font-size", value);
			if (spin)
				tm_step("property window:font-size ");
			break;
		case 1:
			// Width goes straight into the source's settings, as height does below, and not into
			// the nested object.
			obs_data_set_int(settings, "width", value);
			if (spin)
				tm_step("property window:box width ");
			break;
		case 2:
			obs_data_set_int(settings, "height", value);
			if (spin)
				tm_step("property window:box height ");
			break;
		default:
			break;
		}
	} else if (kind == QLatin1String("group")) {
		const int id = qobject_cast<QButtonGroup *>(control)->checkedId();
		// With nothing checked the id is -1, and the alignment copied above stays.
		if (id >= 0)
			obs_data_set_int(fresh, "h-aligin", id);
		tm_step("property window:h-aligin ");
	} else if (kind == QLatin1String("group2")) {
		// Stays -1 when neither button is on. The state is read from clickState and not from the
		// group, which allows both to be off.
		int on = -1;
		for (QAbstractButton *button : qobject_cast<QButtonGroup *>(control)->buttons())
			if (auto *pair = qobject_cast<TMTextAlignBtn *>(button); pair && pair->clickState())
				on = qobject_cast<QButtonGroup *>(control)->id(button);
		obs_data_set_int(fresh, "letter", on);
		tm_step("property window:letter ");
	}
	obs_data_set_obj(settings, name, fresh);
}

// Adds the repeat choice and the speed line. Returns the header, or null without adding anything
// when the object has no motion settings.
QLabel *VTOPropertiesView::AddTMMotionRow(obs_property_t *property, QFormLayout *layout)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	if (!obs_data_get_bool(object, "is-motion-settings"))
		return nullptr;
	auto *header = new QLabel(QString::fromUtf8(obs_property_description(property)));
	auto *inner = new QFormLayout;
	inner->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	inner->setHorizontalSpacing(20);
	inner->setVerticalSpacing(0);

	auto *repeatFrame = new QFrame;
	repeatFrame->setFrameShape(QFrame::NoFrame);
	repeatFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	auto *repeatBox = new QHBoxLayout(repeatFrame);
	repeatBox->setAlignment(Qt::AlignLeft);
	repeatBox->setContentsMargins(0, 0, 0, 0);
	repeatBox->setSpacing(20);
	auto *group = new VTORadioButtonGroup(repeatFrame);
	// The letter case buttons use the same object name. That works because StoreTMText and
	// StoreTMMotion each read it in their own way, so the name must stay in step with the latter.
	group->setObjectName(QStringLiteral("group2"));
	AddRadioLine(2, repeatBox, group,
		     {lookup_text("textmotion.repeat.motion.on"), lookup_text("textmotion.retpeat.motion.off")}, true,
		     repeatFrame);
	tm_text_spacer(inner, 10, 6);
	inner->addRow(tm_sub_label("textmotion.repeat.off"), repeatFrame);

	auto *speedBox = new QHBoxLayout;
	speedBox->setContentsMargins(0, 0, 0, 0);
	speedBox->setSpacing(20);
	// The index is -1 here because this row has a single slider line, and StoreTMMotion goes by
	// the control's name without reading an index.
	AddSliderLine(property, -1, vto_property_tm_text_min(property), vto_property_tm_text_max(property),
		      vto_property_tm_text_step(property), int(obs_data_get_int(object, "text-motion-speed")), speedBox,
		      true, true, QString(), 0);
	// Button 0 means on and button 1 off, the reverse of the stored number: a text-motion of 1
	// checks button 0, a 0 checks button 1.
	const bool repeat = obs_data_get_int(object, "text-motion") != 0;
	if (QAbstractButton *chosen = group->button(repeat ? 0 : 1))
		chosen->setChecked(true);
	// Switches the widgets one by one, those directly in the line and those in a layout one level
	// down. Anything nested deeper would be missed.
	auto setSpeedEnabled = [speedBox](bool on) {
		for (int i = 0; i < speedBox->count(); ++i)
			if (QWidget *w = speedBox->itemAt(i)->widget())
				w->setEnabled(on);
			else if (QLayout *pair = speedBox->itemAt(i)->layout())
				for (int j = 0; j < pair->count(); ++j)
					if (QWidget *inPair = pair->itemAt(j)->widget())
						inPair->setEnabled(on);
	};
	setSpeedEnabled(repeat);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	// The speed controls follow the choice at once, before it is stored, so the line is right even
	// if the page is not rebuilt.
	connect(group, &QButtonGroup::idClicked, info.get(), [setSpeedEnabled, raw = info.get()](int id) {
		setSpeedEnabled(id == 0);
		raw->ControlChanged();
	});
	rows.push_back(info);

	QLabel *speedLabel = tm_sub_label("textmotion.speed");
	speedLabel->setProperty("moveDown", QStringLiteral("3"));
	speedLabel->setIndent(0);
	tm_text_spacer(inner, 10, 21);
	inner->addRow(speedLabel, speedBox);
	speedBox->setEnabled(obs_data_get_bool(object, "is-text-motion-speed"));

	tm_text_spacer(inner, 10, 20);
	tm_close_group(layout, header, inner);
	return header;
}

void VTOWidgetInfo::StoreTMMotion(const char *name)
{
	obs_data_t *settings = view->GetSettings();
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	OBSDataAutoRelease fresh = obs_data_create();
	// Keys outside these two lists do not survive the replacement at the end.
	for (const char *key : {"is-motion-settings", "is-text-motion-speed"})
		obs_data_set_bool(fresh, key, obs_data_get_bool(object, key));
	for (const char *key : {"text-motion", "text-motion-speed"})
		obs_data_set_int(fresh, key, obs_data_get_int(object, key));
	const QString kind = control->objectName();
	if (kind == QLatin1String("spinBox")) {
		obs_data_set_int(fresh, "text-motion-speed", control->property("value").toInt());
	} else if (kind == QLatin1String("slider")) {
		// In this row it is the slider that logs a step, while the spin box stores its value
		// silently.
		obs_data_set_int(fresh, "text-motion-speed", control->property("value").toInt());
		tm_step("property window:text-motion-speed ");
	} else if (kind == QLatin1String("group2")) {
		const int id = qobject_cast<QButtonGroup *>(control)->checkedId();
		if (id >= 0) {
			// Turns the button id back into the stored number: id 0 stores 1, id 1 stores 0. An id
			// of -1 changes nothing.
			obs_data_set_int(fresh, "text-motion", id == 0 ? 1 : 0);
			tm_step("property window:text-motion ");
		}
	}
	obs_data_set_obj(settings, name, fresh);
}
