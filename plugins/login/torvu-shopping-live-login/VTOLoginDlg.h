#pragma once
// The choice between the account sign-in and the store sign-in of the
// shopping-live service. Accepted once a button found its page.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

class VTOLoginDlg : public VTODialogView {
	Q_OBJECT
public:
	explicit VTOLoginDlg(QWidget *parent = nullptr);
	~VTOLoginDlg() override;

	// The page the accepting button chose; empty until then.
	QString loginUrl() const { return m_loginUrl; }

private slots:
	void on_torvuLoginButton_clicked();
	void on_storeLoginButton_clicked();

private:
	struct Form {
		QVBoxLayout *verticalLayout = nullptr;
		QLabel *logoLabel = nullptr;
		QLabel *messageLabel = nullptr;
		QPushButton *torvuLoginButton = nullptr;
		QPushButton *storeLoginButton = nullptr;
		void setupUi(QWidget *content);
		void retranslateUi();
	};

	std::unique_ptr<Form> m_form;
	QString m_loginUrl;
};
