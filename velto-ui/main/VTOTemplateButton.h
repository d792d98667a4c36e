#pragma once
// Animated template tiles and the group that keeps one of them chosen, and
// the small interfaces through which the properties view reaches them.

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class VTOApngLabel;
class VTOTemplateButtonGroup;

namespace vto {

class IObject {
public:
	virtual ~IObject() = default;
	// Gives the object up: a widget deletes itself later.
	virtual void release() = 0;
};

// What the host hands the properties view for a property it draws itself.
class IPropertyModel : public IObject {};

class ITemplateListPropertyModel : public IPropertyModel {
public:
	class IButtonGroup;
	class IButton : public IObject {
	public:
		virtual IButtonGroup *buttonGroup() const = 0;
		virtual QWidget *widget() const = 0;
		virtual int value() const = 0;
	};
	class IButtonGroup : public IObject {
	public:
		virtual QWidget *widget() const = 0;
		virtual IButton *selectedButton() const = 0;
		virtual void selectButton(int value) = 0;
		virtual void selectButton(IButton *button) = 0;
		virtual void selectFirstButton() = 0;
		virtual int buttonCount() const = 0;
		virtual IButton *button(int index) const = 0;
		virtual IButton *findButton(int value) const = 0;
		virtual void
		connectSelectedChanged(QObject *receiver,
				       std::function<void(IButton *selected, IButton *previous)> callback) = 0;
	};
	// Answers once through ready: true and a new group the caller owns, or
	// false and none. loading runs first when the answer cannot come at once.
	// Neither runs once receiver is gone.
	virtual void getButtonGroup(QObject *receiver, std::function<void()> loading,
				    std::function<void(bool ok, IButtonGroup *group)> ready) = 0;
};

} // namespace vto

class VTOTemplateButton : public QPushButton, public vto::ITemplateListPropertyModel::IButton {
	Q_OBJECT
public:
	// A tile of a template-list group: exclusive, registered with it.
	explicit VTOTemplateButton(VTOTemplateButtonGroup *group);
	// A tile of its own (the text-motion tile): its border follows its check.
	explicit VTOTemplateButton(QWidget *parent);

	void release() override;
	vto::ITemplateListPropertyModel::IButtonGroup *buttonGroup() const override;
	QWidget *widget() const override { return const_cast<VTOTemplateButton *>(this); }
	int value() const override { return m_value; }

	// GIF for ".gif", APNG for ".png" (any letter case), else probed.
	void setTemplateMovie(const QString &path, int value);
	void setBorderChecked(bool checked);
	void setGroupId(const QString &id) { m_groupId = id; }
	QString groupId() const { return m_groupId; }
	void setLabelText(const QString &text);
	VTOApngLabel *movieLabel() const { return m_gifLabel; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void build();

	VTOApngLabel *m_gifLabel = nullptr;
	int m_value = 0;
	QString m_groupId;
	QLabel *m_borderLabel = nullptr;
};

class VTOTemplateButtonGroup : public QWidget, public vto::ITemplateListPropertyModel::IButtonGroup {
	Q_OBJECT
public:
	using IButton = vto::ITemplateListPropertyModel::IButton;
	explicit VTOTemplateButtonGroup(QWidget *parent = nullptr);

	void release() override;
	QWidget *widget() const override { return const_cast<VTOTemplateButtonGroup *>(this); }
	IButton *selectedButton() const override { return m_selected; }
	void selectButton(int value) override;
	void selectButton(IButton *button) override;
	void selectFirstButton() override;
	int buttonCount() const override { return int(m_buttons.size()); }
	IButton *button(int index) const override;
	IButton *findButton(int value) const override;
	void connectSelectedChanged(QObject *receiver,
				    std::function<void(IButton *selected, IButton *previous)> callback) override;

	void addButton(VTOTemplateButton *button);
	void select(VTOTemplateButton *button);

signals:
	void selectedChanged(VTOTemplateButton *selected, VTOTemplateButton *previous);

private:
	QList<VTOTemplateButton *> m_buttons;
	VTOTemplateButton *m_selected = nullptr;
};
