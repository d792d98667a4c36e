#pragma once
// The one dialog that asks the user for a name: a prompt, a line edit that
// holds a proposal, OK and Cancel.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

#include <string>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class VTOCheckBox;
class VTODialogButtonBox;

class VTONameDialog : public VTODialogView {
	Q_OBJECT

public:
	explicit VTONameDialog(QWidget *parent = nullptr);
	~VTONameDialog() override;

	bool eventFilter(QObject *watched, QEvent *event) override;

	QLabel *titleLabel = nullptr;
	QLineEdit *userText = nullptr;
	QWidget *optionWidget = nullptr;
	VTOCheckBox *optionCheckBox = nullptr;
	VTODialogButtonBox *buttonBox = nullptr;

private slots:
	// The style sheet tells editing from edited by the "status" property.
	void OnTextEditd(const QString &text);
	void OnTextEditingFinished();

protected:
	void showEvent(QShowEvent *event) override;

private:
	void buildForm();
	void setStatus(const char *status);
};

// Asks modally; on OK `name` takes the entered text (UTF-8) without spaces
// and tabs at either end, possibly empty. Cancel leaves `name` as it was.
// The length allowed is `maxLength` kept within 1 to 100.
bool ask_for_name(QWidget *parent, const QString &title, const QString &text, std::string &name,
		  const QString &placeHolder = QString(), int maxLength = 100);
