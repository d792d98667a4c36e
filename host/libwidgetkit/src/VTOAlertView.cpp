#include "libwidgetkit/VTOAlertView.h"

#include "libwidgetkit/VTOStandardButton.h"
#include "libwidgetkit/VTOViews.h"

#include <host-api/alert-sink.h>

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

QMessageBox::Icon to_message_icon(VTOAlertView::AlertIcon icon)
{
	switch (icon) {
	case VTOAlertView::IconInformation:
		return QMessageBox::Information;
	case VTOAlertView::IconQuestion:
		return QMessageBox::Question;
	case VTOAlertView::IconWarning:
		return QMessageBox::Warning;
	case VTOAlertView::IconCritical:
		return QMessageBox::Critical;
	case VTOAlertView::IconNone:
		break;
	}
	return QMessageBox::NoIcon;
}

VTOAlertView::AlertIcon icon_for_kind(const QString &kind)
{
	if (kind == QLatin1String("question"))
		return VTOAlertView::IconQuestion;
	if (kind == QLatin1String("warning"))
		return VTOAlertView::IconWarning;
	if (kind == QLatin1String("critical"))
		return VTOAlertView::IconCritical;
	return VTOAlertView::IconInformation;
}

VTOAlertView::Buttons buttons_of(const VTOAlertView::ButtonMap &map)
{
	VTOAlertView::Buttons buttons;
	for (auto it = map.cbegin(); it != map.cend(); ++it)
		buttons |= it.key();
	return buttons;
}

} // namespace

VTOAlertView::VTOAlertView(QWidget *parent, AlertIcon icon, const QString &title, const QString &message,
			   const QString &detail, const ButtonMap &buttons, Button defaultButton,
			   const QVariantMap &properties)
	: QMessageBox(parent), m_labels(buttons), m_buttons(buttons_of(buttons))
{
	for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
		if (QPushButton *button = addButton(vto_to_standard_button(it.key())))
			button->setText(it.value());
	}
	init(icon, title, message, detail, defaultButton, properties);
}

VTOAlertView::VTOAlertView(QWidget *parent, AlertIcon icon, const QString &title, const QString &message,
			   const QString &detail, Buttons buttons, Button defaultButton, const QVariantMap &properties)
	: QMessageBox(parent), m_buttons(buttons)
{
	setStandardButtons(vto_to_standard_buttons(buttons));
	init(icon, title, message, detail, defaultButton, properties);
}

VTOAlertView::~VTOAlertView() = default;

void VTOAlertView::init(AlertIcon icon, const QString &title, const QString &message, const QString &detail,
			Button defaultButton, const QVariantMap &properties)
{
	m_icon = icon;
	m_default = defaultButton;
	m_properties = properties;
	setObjectName(QStringLiteral("VTOAlertView"));
	setIcon(to_message_icon(icon));
	setWindowTitle(title);
	setText(message);
	if (!detail.isEmpty())
		setInformativeText(detail);
	if (defaultButton != QDialogButtonBox::NoButton)
		setDefaultButton(vto_to_standard_button(defaultButton));
}

void VTOAlertView::setTimeout(const std::optional<int> &timeoutMs)
{
	m_timeoutMs = timeoutMs;
}

void VTOAlertView::setCheckBoxText(const QString &text, bool checked)
{
	auto *box = new QCheckBox(text, this);
	box->setChecked(checked);
	setCheckBox(box);
}

bool VTOAlertView::isCheckBoxChecked() const
{
	return checkBox() && checkBox()->isChecked();
}

QString VTOAlertView::kind() const
{
	switch (m_icon) {
	case IconQuestion:
		return QStringLiteral("question");
	case IconWarning:
		return QStringLiteral("warning");
	case IconCritical:
		return QStringLiteral("critical");
	case IconInformation:
	case IconNone:
		break;
	}
	return QStringLiteral("information");
}

int VTOAlertView::exec()
{
	vto::alerts::AlertRequest request;
	request.kind = kind();
	request.title = windowTitle();
	request.message = informativeText().isEmpty() ? text() : text() + QLatin1Char('\n') + informativeText();
	request.buttons = static_cast<int>(m_buttons.toInt());
	request.defaultButton = static_cast<int>(m_default);
	request.timeoutMs = m_timeoutMs;
	request.properties = m_properties;
	for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
		request.buttonLabels.insert(static_cast<int>(it.key()), it.value());
	if (QCheckBox *box = checkBox()) {
		request.checkBoxText = box->text();
		request.checkBoxChecked = box->isChecked();
	}
	if (const std::optional<vto::alerts::AlertAnswer> answered = vto::alerts::answerWithCheckBox(request)) {
		if (QCheckBox *box = checkBox())
			box->setChecked(answered->checkBoxChecked);
		m_pressed = static_cast<Button>(answered->button);
		return answered->button;
	}

	const QPointer<VTOAlertView> self(this);
	const vto::ModalLoopScope scope(this);
	// The time-out belongs to this exec alone and ends with it: the view may
	// live on and be shown again.
	bool timed_out = false;
	QTimer timeout;
	if (m_timeoutMs) {
		timeout.setSingleShot(true);
		timeout.setTimerType(Qt::PreciseTimer);
		connect(&timeout, &QTimer::timeout, this, [this, &timed_out]() {
			// An answer that came first in the same turn of the loop stands.
			if (!isVisible())
				return;
			timed_out = true;
			// close() is refused by a box without an escape button.
			done(0);
		});
		timeout.start(std::max(0, *m_timeoutMs));
	}

	QMessageBox::exec();
	if (!self)
		return static_cast<int>(QDialogButtonBox::NoButton);
	if (timed_out)
		m_pressed = m_default;
	else
		m_pressed = vto_to_standard_button(standardButton(clickedButton()));
	return static_cast<int>(m_pressed);
}

VTOAlertView::Button VTOAlertView::show(const QString &kind, QWidget *parent, const QString &title,
					const QString &message, Buttons buttons, Button defaultButton,
					const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	VTOAlertView view(parent, icon_for_kind(kind), title, message, QString(), buttons, defaultButton, properties);
	view.setTimeout(timeoutMs);
	view.exec();
	return view.pressedButton();
}

namespace {

VTOAlertView::Button show_labelled(VTOAlertView::AlertIcon icon, QWidget *parent, const QString &title,
				   const QString &message, const VTOAlertView::ButtonMap &buttons,
				   VTOAlertView::Button defaultButton, const std::optional<int> &timeoutMs,
				   const QVariantMap &properties)
{
	VTOAlertView view(parent, icon, title, message, QString(), buttons, defaultButton, properties);
	view.setTimeout(timeoutMs);
	view.exec();
	return view.pressedButton();
}

} // namespace

VTOAlertView::Button VTOAlertView::information(QWidget *parent, const QString &title, const QString &message,
					       Buttons buttons, Button defaultButton,
					       const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show(QStringLiteral("information"), parent, title, message, buttons, defaultButton, timeoutMs,
		    properties);
}

VTOAlertView::Button VTOAlertView::question(QWidget *parent, const QString &title, const QString &message,
					    Buttons buttons, Button defaultButton, const std::optional<int> &timeoutMs,
					    const QVariantMap &properties)
{
	return show(QStringLiteral("question"), parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::warning(QWidget *parent, const QString &title, const QString &message,
					   Buttons buttons, Button defaultButton, const std::optional<int> &timeoutMs,
					   const QVariantMap &properties)
{
	return show(QStringLiteral("warning"), parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::critical(QWidget *parent, const QString &title, const QString &message,
					    Buttons buttons, Button defaultButton, const std::optional<int> &timeoutMs,
					    const QVariantMap &properties)
{
	return show(QStringLiteral("critical"), parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::information(QWidget *parent, const QString &title, const QString &message,
					       const ButtonMap &buttons, Button defaultButton,
					       const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show_labelled(IconInformation, parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::question(QWidget *parent, const QString &title, const QString &message,
					    const ButtonMap &buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show_labelled(IconQuestion, parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::warning(QWidget *parent, const QString &title, const QString &message,
					   const ButtonMap &buttons, Button defaultButton,
					   const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show_labelled(IconWarning, parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::critical(QWidget *parent, const QString &title, const QString &message,
					    const ButtonMap &buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show_labelled(IconCritical, parent, title, message, buttons, defaultButton, timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::question(const QString &title, const QString &first, const QString &second,
					    QWidget *parent, Buttons buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	VTOAlertView view(parent, IconQuestion, title, first, second, buttons, defaultButton, properties);
	view.setTimeout(timeoutMs);
	view.exec();
	return view.pressedButton();
}

VTOAlertView::Result VTOAlertView::information(QWidget *parent, const QString &title, const QString &message,
					       const QString &checkBoxText, bool checkBoxChecked, Buttons buttons,
					       Button defaultButton, const std::optional<int> &timeoutMs,
					       const QVariantMap &properties)
{
	VTOAlertView view(parent, IconInformation, title, message, QString(), buttons, defaultButton, properties);
	view.setTimeout(timeoutMs);
	view.setCheckBoxText(checkBoxText, checkBoxChecked);
	view.exec();
	return {view.pressedButton(), view.isCheckBoxChecked()};
}

// TODO(VTOAlertView countdown): a view that shows the remaining seconds on its default button and owns its timer.
VTOAlertView::Button VTOAlertView::questionWithCountdownView(QWidget *parent, const QString &title,
							     const QString &message, const QString &detail,
							     const ButtonMap &buttons, Button defaultButton,
							     int countdownMs, int)
{
	VTOAlertView view(parent, IconQuestion, title, message, detail, buttons, defaultButton);
	view.setTimeout(countdownMs);
	view.exec();
	return view.pressedButton();
}

void VTOAlertView::setCountdownScale(double) {}
