#pragma once
// A tool for checking translated alerts: a title key, a message key and up
// to three buttons with text keys, shown as an information or an error
// alert with every text run through the translator.

#include <libwidgetkit/VTODialogView.h>

#include <QDialogButtonBox>

namespace Ui {
class MutiLanguageTestView;
}

class MutiLanguageTestView : public VTODialogView {
	Q_OBJECT
public:
	enum ButtonRole {
		NoButton = QDialogButtonBox::NoButton,
		Ok = QDialogButtonBox::Ok,
		Save = QDialogButtonBox::Save,
		SaveAll = QDialogButtonBox::SaveAll,
		Open = QDialogButtonBox::Open,
		Yes = QDialogButtonBox::Yes,
		YesToAll = QDialogButtonBox::YesToAll,
		No = QDialogButtonBox::No,
		NoToAll = QDialogButtonBox::NoToAll,
		Abort = QDialogButtonBox::Abort,
		Retry = QDialogButtonBox::Retry,
		Ignore = QDialogButtonBox::Ignore,
		Close = QDialogButtonBox::Close,
		Cancel = QDialogButtonBox::Cancel,
		Discard = QDialogButtonBox::Discard,
		Help = QDialogButtonBox::Help,
		Apply = QDialogButtonBox::Apply,
		Reset = QDialogButtonBox::Reset,
		RestoreDefaults = QDialogButtonBox::RestoreDefaults,
	};
	Q_ENUM(ButtonRole)

	explicit MutiLanguageTestView(QWidget *parent = nullptr);
	~MutiLanguageTestView() override;

private slots:
	void on_button_show_message_clicked();

private:
	void fillButtonRoles();

	Ui::MutiLanguageTestView *ui = nullptr;
};
