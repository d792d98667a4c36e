/*
 * Ties a popup word list to a line edit through event filters on both: focus and clicks in the
 * edit open the list, and keys that reach the list are passed back to the edit. A dynamic property
 * on the edit leads back to its completer. Both widgets are held by QPointer, since either may be
 * destroyed first.
 */
#include "VTOCompleter.h"

#include "common/VTOCompleterPopupList.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariant>

namespace {

constexpr const char *k_completer_property = "__QLineEdit_attached_VTOCompleter";

} // namespace

VTOCompleter::VTOCompleter(QWidget *popupParent, QLineEdit *edit, const QStringList &words)
	: QObject(edit), lineEdit(edit), wordList(words)
{
	popup = new VTOCompleterPopupList(popupParent, edit, words);
	connect(popup, &VTOCompleterPopupList::activated, this, &VTOCompleter::pick);
	// Typing goes on in the edit while the list is open.
	const Qt::FocusPolicy policy = edit->focusPolicy();
	popup->setFocusPolicy(Qt::NoFocus);
	popup->setFocusProxy(edit);
	// Qt forwards a widget's focus policy to its focus proxy, so the edit's own policy, saved
	// above, is put back.
	edit->setFocusPolicy(policy);
	edit->installEventFilter(this);
	popup->installEventFilter(this);
	// The edit says so before its children, this among them, go.
	connect(edit, &QObject::destroyed, this, [this] { editGoing = true; });
}

VTOCompleter::~VTOCompleter()
{
	// The list's own end sends it events: they must not reach this filter.
	if (popup)
		popup->removeEventFilter(this);
	delete popup.data();
	// Lets an edit that outlives its completer be given a new one. A completer constructed
	// directly is not in the property, so the test keeps it from clearing another's entry.
	if (!editGoing && lineEdit && attached(lineEdit) == this)
		lineEdit->setProperty(k_completer_property, QVariant());
}

VTOCompleter *VTOCompleter::attachCompleter(QWidget *popupParent, QLineEdit *edit, const QStringList &words)
{
	if (!edit || attached(edit))
		return nullptr;
	auto *completer = new VTOCompleter(popupParent, edit, words);
	edit->setProperty(k_completer_property, QVariant::fromValue(static_cast<QObject *>(completer)));
	return completer;
}

VTOCompleterPopupList *VTOCompleter::popupList() const
{
	return popup.data();
}

VTOCompleter *VTOCompleter::attached(const QLineEdit *edit)
{
	if (!edit)
		return nullptr;
	return qobject_cast<VTOCompleter *>(edit->property(k_completer_property).value<QObject *>());
}

void VTOCompleter::pick(const QString &word)
{
	if (!lineEdit || lineEdit->text() == word)
		return;
	{
		const QSignalBlocker blocker(lineEdit.data());
		lineEdit->setText(word);
	}
	emit activated(word);
}

bool VTOCompleter::eventFilter(QObject *watched, QEvent *event)
{
	if (lineEdit && popup && watched == lineEdit) {
		const QEvent::Type type = event->type();
		// Opening the list takes the focus from the edit; the edit keeps
		// looking focused.
		if (type == QEvent::FocusOut && popup->isVisible() && focusOutGuard)
			return true;
		if ((type == QEvent::FocusIn || type == QEvent::MouseButtonPress) && !popup->isVisible())
			popup->showPopup(lineEdit->text());
		// A FocusOut swallowed above does not get here, so focusState stays "FocusIn" while the
		// list is open.
		if (type == QEvent::FocusIn || type == QEvent::FocusOut)
			vto_flush_style(lineEdit, "focusState",
					QString::fromLatin1(type == QEvent::FocusIn ? "FocusIn" : "FocusOut"));
		return QObject::eventFilter(watched, event);
	}
	if (lineEdit && popup && watched == popup) {
		switch (event->type()) {
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			// With the guard down, a FocusOut caused by this key reaches the edit even though the
			// list is visible.
			focusOutGuard = false;
			QCoreApplication::sendEvent(lineEdit, event);
			focusOutGuard = true;
			return true;
		case QEvent::ShortcutOverride:
		case QEvent::InputMethod:
			QCoreApplication::sendEvent(lineEdit, event);
			break;
		default:
			break;
		}
	}
	return QObject::eventFilter(watched, event);
}
