#include "VTOCompleter.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariant>

namespace {

constexpr const char *k_completer_property = "__QLineEdit_attached_VTOCompleter";

} // namespace

VTOCompleter::VTOCompleter(QWidget *popupParent, QLineEdit *edit, const QStringList &words)
	: QObject(edit), lineEdit(edit), wordList(words)
{
	// TODO(VTOCompleterPopupList): the popup under the line edit that lists the matching words
	Q_UNUSED(popupParent);
}

VTOCompleter::~VTOCompleter()
{
	if (lineEdit && attached(lineEdit) == this)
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
