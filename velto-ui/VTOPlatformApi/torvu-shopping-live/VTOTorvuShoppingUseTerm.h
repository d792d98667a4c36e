#pragma once
// The service's terms of use and operation policy: a page and a check box
// for each, an all-agree box, Cancel and Agree. Agree is enabled only while
// everything is agreed; exec() gives 1 only for Agree.

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QPushButton;

class VTOTorvuShoppingUseTerm : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOTorvuShoppingUseTerm(QWidget *parent = nullptr);
	~VTOTorvuShoppingUseTerm() override;

	// Makes the terms page in cefBackView and the policy page in cefPolicyView.
	void setURLs(const QString &termOfUseUrl, const QString &operationPolicyUrl);
	QWidget *termOfUsePage() const { return m_termPage; }
	QWidget *operationPolicyPage() const { return m_policyPage; }

	QCheckBox *allSelectedCheckBox() const;
	QCheckBox *termOfUserCheckBox() const;
	QCheckBox *operationPolicyCheckBox() const;
	QPushButton *confirmButton() const;

public slots:
	void on_closeButton_clicked();
	void on_confirmButton_clicked();
	void allAgreeButtonStateChanged(int state);
	void checkBoxButtonStateChanged(int state);

private:
	struct Form;
	void updateConfirmButton();

	std::unique_ptr<Form> ui;
	QPointer<QWidget> m_termPage;
	QPointer<QWidget> m_policyPage;
};
