/*
 * Builds message boxes and runs them modally, first offering each one to an alert sink that may
 * answer in place of the user. The static helpers create a view on the heap, set its timeout,
 * check box, link or choices, and hand it to exec(), which reads them, so such setup must come
 * first. If the sink gives no answer, exec() places the choices, starts the timers and enters Qt's
 * modal loop. Both paths leave the result in the same members, which the helpers read before they
 * delete the view.
 */
#include "libwidgetkit/VTOAlertView.h"

#include "libwidgetkit/VTOStandardButton.h"
#include "libwidgetkit/VTOViews.h"

#include <host-api/alert-sink.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Shared by the whole process and atomic, so it can be set from one thread while a box on another
// reads it. At 1.0 a countdown runs in real time.
std::atomic<double> g_countdown_scale{1.0};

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

// The statics keep their view on the heap: its parent may be destroyed while
// it is open, and takes the view with it.
VTOAlertView::Button exec_owned(VTOAlertView *view, bool *checkBoxChecked = nullptr)
{
	// The guard turns null if the view dies during exec(). The function then returns NoButton and
	// leaves *checkBoxChecked as the caller set it, because there is no view left to read.
	const QPointer<VTOAlertView> guard(view);
	view->exec();
	if (!guard)
		return QDialogButtonBox::NoButton;
	const VTOAlertView::Button pressed = view->pressedButton();
	if (checkBoxChecked)
		*checkBoxChecked = view->isCheckBoxChecked();
	// Deleted only after the button and the check box state have been copied out.
	delete view;
	return pressed;
}

// The match is exact and case-sensitive, and a kind that is not listed falls back to the
// information icon. kind() maps the other way.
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

// Folds the map's keys into one flag set, so a box built from labelled buttons reports its buttons
// to the sink in the same form as one built from flags.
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
		// Each button is created as a standard button and then relabelled, so it keeps its
		// standard role and id and exec() can map a click back to the key. addButton() may return
		// null for a value it doesn't know, and that entry is skipped.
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

VTOAlertView::~VTOAlertView()
{
	stopTimeout();
}

// Shared tail of both constructors. It must run after the buttons have been added, because
// setDefaultButton() can only pick a button the box already has.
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
	// A click ends the box without done(); every answer emits finished.
	connect(this, &QDialog::finished, this, &VTOAlertView::stopTimeout);
}

// Only stores the value; the clock starts in exec(). An empty optional means no time limit, while
// zero or a negative value ends the box as soon as the modal loop handles timers.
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

// The link's href is a fixed word that is never opened: activating it just runs the stored
// callback. exec() passes the same callback to the sink.
void VTOAlertView::setLink(const QString &text, std::function<void()> activated)
{
	m_link = std::move(activated);
	auto *label = new QLabel(this);
	label->setObjectName(QStringLiteral("alertLinkLabel"));
	label->setTextFormat(Qt::RichText);
	label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
	// The text goes into rich text, so it is escaped first: "A & B" becomes "A &amp; B" in the
	// markup and still shows as typed.
	label->setText(QStringLiteral("<a href=\"link\">%1</a>").arg(text.toHtmlEscaped()));
	connect(label, &QLabel::linkActivated, this, [this] {
		if (m_link)
			m_link();
	});
	// Adds the label on a new row below the existing ones, starting at column 1 and spanning the
	// rest. The max() keeps the span at one or more in a single-column grid.
	if (auto *grid = qobject_cast<QGridLayout *>(layout()))
		grid->addWidget(label, grid->rowCount(), 1, 1, std::max(1, grid->columnCount() - 1));
}

namespace {

// A template so that one body serves both errorMessage() overloads: the type of buttons selects
// the labelled or the flag constructor.
template<typename ButtonsArg>
VTOAlertView::Button show_error_message(QWidget *parent, const QString &title, const QString &message,
					const QString &detail, const QString &errorInfo, const QString &linkText,
					const VTOAlertView::ErrorLink &link, const ButtonsArg &buttons,
					VTOAlertView::Button defaultButton, const std::optional<int> &timeoutMs,
					const QVariantMap &properties)
{
	auto *view = new VTOAlertView(parent, VTOAlertView::IconCritical, title, message, detail, buttons,
				      defaultButton, properties);
	view->setTimeout(timeoutMs);
	if (link) {
		// The report holds the non-empty parts, one per line. With detail "Disk full" and no
		// errorInfo it is just "Disk full", without a trailing newline.
		QStringList lines;
		for (const QString &line : {detail, errorInfo})
			if (!line.isEmpty())
				lines << line;
		const QString report = lines.join(QLatin1Char('\n'));
		// Captures by value, so the view's stored callback has its own copies of the strings and
		// of link and doesn't depend on this function's parameters.
		view->setLink(linkText, [=] { link(title, message, detail, errorInfo, report); });
	}
	return exec_owned(view);
}

} // namespace

VTOAlertView::Button VTOAlertView::errorMessage(QWidget *parent, const QString &title, const QString &message,
						const QString &detail, const QString &errorInfo,
						const QString &linkText, const ErrorLink &link,
						const ButtonMap &buttons, Button defaultButton,
						const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show_error_message(parent, title, message, detail, errorInfo, linkText, link, buttons, defaultButton,
				  timeoutMs, properties);
}

VTOAlertView::Button VTOAlertView::errorMessage(QWidget *parent, const QString &title, const QString &message,
						const QString &detail, const QString &errorInfo,
						const QString &linkText, const ErrorLink &link, Buttons buttons,
						Button defaultButton, const std::optional<int> &timeoutMs,
						const QVariantMap &properties)
{
	return show_error_message(parent, title, message, detail, errorInfo, linkText, link, buttons, defaultButton,
				  timeoutMs, properties);
}

bool VTOAlertView::isCheckBoxChecked() const
{
	return checkBox() && checkBox()->isChecked();
}

// The name the sink receives for the icon. IconNone is reported as "information" too, although the
// box itself then shows no icon.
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

// Returns the pressed button as an int, and also leaves it in m_pressed for pressedButton(). The
// request is a snapshot of the box as configured at this moment.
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
	request.choices = m_choices;
	request.choice = m_choice;
	request.link = m_link;
	// An answer from the sink ends the call here: no box is shown and no timer is started. The
	// check box, choice and pressed button are updated first, so the getters read the same way as
	// after a box the user answered.
	if (const std::optional<vto::alerts::AlertAnswer> answered = vto::alerts::answerWithCheckBox(request)) {
		if (QCheckBox *box = checkBox())
			box->setChecked(answered->checkBoxChecked);
		// The sink's choice is taken only if it indexes the list. With two choices, 0 and 1 are
		// accepted, while -1 or 2 leaves the preset choice in place.
		if (!m_choices.isEmpty() && answered->choice >= 0 && answered->choice < m_choices.size())
			m_choice = answered->choice;
		m_pressed = static_cast<Button>(answered->button);
		return answered->button;
	}

	placeChoices();
	// The parent may be destroyed inside the modal loop and take this object with it. After exec()
	// no member may be touched until the guard has been checked.
	const QPointer<VTOAlertView> self(this);
	const vto::ModalLoopScope scope(this);
	// Cleared before the timer starts, since the same view may be shown again after an earlier
	// timeout.
	m_timedOut = false;
	startTimeout();
	QMessageBox::exec();
	if (!self)
		return static_cast<int>(QDialogButtonBox::NoButton);
	// Hidden without an answer: nothing may end a later showing.
	stopTimeout();
	// checkedId() is -1 when no radio button is checked, and m_choice then keeps its earlier
	// value.
	if (m_choiceGroup && m_choiceGroup->checkedId() >= 0)
		m_choice = m_choiceGroup->checkedId();
	// A timeout closes the box through done(), with no clicked button to look up, so the default
	// button is reported as pressed. A box that closes with neither a click nor a timeout yields
	// NoButton.
	if (m_timedOut)
		m_pressed = m_default;
	else
		m_pressed = vto_to_standard_button(standardButton(clickedButton()));
	return static_cast<int>(m_pressed);
}

void VTOAlertView::setChoices(const QStringList &texts, int index)
{
	m_choices = texts;
	// An empty list gives -1, otherwise the index is forced into range: with two texts, 5 becomes
	// 1 and -3 becomes 0.
	m_choice = texts.isEmpty() ? -1 : std::clamp(index, 0, int(texts.size()) - 1);
	delete m_choiceGroup;
	m_choiceGroup = nullptr;
	if (texts.isEmpty())
		return;
	auto *box = new QWidget(this);
	box->setObjectName(QStringLiteral("AlertChoices"));
	auto *column = new QVBoxLayout(box);
	column->setContentsMargins(0, 0, 0, 0);
	// The group is a child of the box holding the radio buttons. placeChoices() relies on this to
	// find that box through the group's parent.
	m_choiceGroup = new QButtonGroup(box);
	for (int i = 0; i < texts.size(); ++i) {
		auto *radio = new QRadioButton(texts.at(i), box);
		radio->setChecked(i == m_choice);
		// The position in the list is the button's id, so checkedId() can be stored in m_choice
		// directly.
		m_choiceGroup->addButton(radio, i);
		column->addWidget(radio);
	}
	// Hidden explicitly, because a child would otherwise appear together with the message box
	// before it has a place in the grid. placeChoices() shows it.
	box->hide();
}

void VTOAlertView::placeChoices()
{
	// Qt lays the box out again on every text change: placed last, under
	// the message and above the buttons.
	QWidget *box = m_choiceGroup ? qobject_cast<QWidget *>(m_choiceGroup->parent()) : nullptr;
	auto *grid = qobject_cast<QGridLayout *>(layout());
	auto *buttonBox = findChild<QDialogButtonBox *>();
	if (!box || !grid || !buttonBox)
		return;
	int row = 0, column = 0, rows = 0, columns = 0;
	const int index = grid->indexOf(buttonBox);
	if (index < 0)
		return;
	// The choices take over the button box's row and the buttons move one down: with the buttons
	// in row 2, the choices land in row 2 and the buttons in row 3. The position must be read
	// before the button box is removed from the grid.
	grid->getItemPosition(index, &row, &column, &rows, &columns);
	grid->removeWidget(buttonBox);
	// Does nothing on the first showing; on a later one it takes the choices out of their old cell
	// before they are added again.
	grid->removeWidget(box);
	grid->addWidget(box, row, 1, 1, grid->columnCount() - 1);
	grid->addWidget(buttonBox, row + 1, column, rows, columns);
	box->show();
}

int VTOAlertView::choice() const
{
	return m_choice;
}

VTOAlertView::Button VTOAlertView::dualOutputApplyResolutionWarn(QWidget *parent, const QString &title,
								 const QString &message, const ButtonMap &buttons,
								 const QString &horizontalText,
								 const QString &verticalText, bool &vertical,
								 Button defaultButton)
{
	auto *view = new VTOAlertView(parent, IconQuestion, title, message, QString(), buttons, defaultButton);
	view->setChoices({horizontalText, verticalText}, 0);
	// Uses its own guard instead of exec_owned(), because the choice has to be read between exec()
	// and the delete. If the view is destroyed while open, vertical becomes false and NoButton is
	// returned.
	const QPointer<VTOAlertView> guard(view);
	view->exec();
	if (!guard) {
		vertical = false;
		return QDialogButtonBox::NoButton;
	}
	const Button pressed = view->pressedButton();
	// Index 1 is the second text passed to setChoices(), the vertical one. The horizontal one is
	// preselected.
	vertical = view->choice() == 1;
	delete view;
	return pressed;
}

// The timers are created on first use and reused by later showings. Without a timeout neither is
// started, so no countdown is shown either.
void VTOAlertView::startTimeout()
{
	if (!m_timeoutMs)
		return;
	if (!m_timeoutTimer) {
		m_timeoutTimer = new QTimer(this);
		m_timeoutTimer->setSingleShot(true);
		m_timeoutTimer->setTimerType(Qt::PreciseTimer);
		connect(m_timeoutTimer, &QTimer::timeout, this, &VTOAlertView::onTimeout);
	}
	// Only a box with a visible countdown is scaled. At a scale of 0.05 a 10000 ms countdown runs
	// for 500 ms and ticks every 50 ms, so it still counts down from 10.
	const double scale = m_showsCountdown ? g_countdown_scale.load() : 1.0;
	const int length = std::max(0, *m_timeoutMs);
	m_timeoutTimer->start(static_cast<int>(std::lround(length * scale)));
	if (!m_showsCountdown)
		return;
	if (!m_countdownTick) {
		m_countdownTick = new QTimer(this);
		m_countdownTick->setTimerType(Qt::PreciseTimer);
		connect(m_countdownTick, &QTimer::timeout, this, &VTOAlertView::updateCountdownLabel);
	}
	// At least 1 ms, because an interval of 0 would fire on every pass of the event loop. The
	// label is then set once at once, without waiting for the first tick.
	m_countdownTick->start(std::max(1, static_cast<int>(std::lround(1000 * scale))));
	updateCountdownLabel();
}

void VTOAlertView::stopTimeout()
{
	if (m_timeoutTimer)
		m_timeoutTimer->stop();
	if (m_countdownTick)
		m_countdownTick->stop();
}

void VTOAlertView::onTimeout()
{
	// Hidden by its owner: the loop ends without an answer.
	if (!isVisible())
		return;
	// Set before done(), which ends the modal loop; exec() reads the flag afterwards.
	m_timedOut = true;
	// close() is refused by a box without an escape button.
	done(0);
}

void VTOAlertView::updateCountdownLabel()
{
	// Null when the box has no button matching the default. The timeout still runs then, only
	// without a visible count.
	QAbstractButton *button = QMessageBox::button(vto_to_standard_button(m_default));
	if (!button || !m_timeoutTimer)
		return;
	// The plain label is kept from the first call. Reading it back on every tick would pile up
	// suffixes, as in "OK (5) (4)".
	if (m_defaultLabel.isEmpty())
		m_defaultLabel = button->text();
	const double second = 1000 * g_countdown_scale.load();
	const int remaining = std::max(0, m_timeoutTimer->remainingTime());
	// Rounds up, so the count reaches 0 only when no time is left: 4200 ms shows 5 at scale 1. The
	// small subtraction stops floating-point noise from lifting an exact 3 to 4.
	const int seconds = static_cast<int>(std::ceil(remaining / second - 1e-6));
	button->setText(QStringLiteral("%1 (%2)").arg(m_defaultLabel).arg(seconds));
}

VTOAlertView::Button VTOAlertView::show(const QString &kind, QWidget *parent, const QString &title,
					const QString &message, Buttons buttons, Button defaultButton,
					const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	auto *view = new VTOAlertView(parent, icon_for_kind(kind), title, message, QString(), buttons, defaultButton,
				      properties);
	view->setTimeout(timeoutMs);
	return exec_owned(view);
}

namespace {

VTOAlertView::Button show_labelled(VTOAlertView::AlertIcon icon, QWidget *parent, const QString &title,
				   const QString &message, const VTOAlertView::ButtonMap &buttons,
				   VTOAlertView::Button defaultButton, const std::optional<int> &timeoutMs,
				   const QVariantMap &properties)
{
	auto *view = new VTOAlertView(parent, icon, title, message, QString(), buttons, defaultButton, properties);
	view->setTimeout(timeoutMs);
	return exec_owned(view);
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

// Here first is the main message and second the informative text below it.
VTOAlertView::Button VTOAlertView::question(const QString &title, const QString &first, const QString &second,
					    QWidget *parent, Buttons buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	auto *view = new VTOAlertView(parent, IconQuestion, title, first, second, buttons, defaultButton, properties);
	view->setTimeout(timeoutMs);
	return exec_owned(view);
}

VTOAlertView::Result VTOAlertView::information(QWidget *parent, const QString &title, const QString &message,
					       const QString &checkBoxText, bool checkBoxChecked, Buttons buttons,
					       Button defaultButton, const std::optional<int> &timeoutMs,
					       const QVariantMap &properties)
{
	auto *view = new VTOAlertView(parent, IconInformation, title, message, QString(), buttons, defaultButton,
				      properties);
	view->setTimeout(timeoutMs);
	view->setCheckBoxText(checkBoxText, checkBoxChecked);
	// The check box state is written through the pointer while exec_owned() still has the view, so
	// it is in result before the view is deleted.
	Result result;
	result.button = exec_owned(view, &result.checkBoxChecked);
	return result;
}

VTOAlertView::Button VTOAlertView::questionWithCountdownView(QWidget *parent, const QString &title,
							     const QString &message, const QString &detail,
							     const ButtonMap &buttons, Button defaultButton,
							     int countdownMs, int extra)
{
	auto *view = new VTOAlertView(parent, IconQuestion, title, message, detail, buttons, defaultButton);
	// The alert sink hears the countdown as the caller gave it; the scale
	// only shortens the shown view.
	view->setTimeout(countdownMs);
	view->m_showsCountdown = true;
	// Widens the message label to at least extra pixels. QMessageBox gives that label the object
	// name searched for here; if it isn't found, the width is left alone.
	if (extra > 0) {
		if (auto *label = view->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
			label->setMinimumWidth(extra);
	}
	return exec_owned(view);
}

void VTOAlertView::setCountdownScale(double factor)
{
	// Zero, a negative factor and NaN all fail the comparison and reset the scale to 1.0, which
	// keeps the division in updateCountdownLabel() valid.
	g_countdown_scale = factor > 0 ? factor : 1.0;
}
