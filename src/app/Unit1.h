#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/Unit2.h"
#include "components/Label3D.h"
#include "components/NetGradient.h"
#include "platform/Form.h"

namespace vadoveru::app {

// The confirmation screen: the operator ticks both boxes to confirm that every copy of the product is
// closed. Tag becomes 1 on "&Continuar  ". A saved script error file hands over to the error screen.
class TForm1 : public platform::TForm {
public:
    explicit TForm1(QWidget* owner = nullptr);

    components::TNetGradient* NetGradient1;
    components::TmyLabel3D* myLabel3d1;
    QLabel* Label2;
    QCheckBox* CheckBox1;
    QLabel* Label1;
    QCheckBox* CheckBox2;
    QLabel* Label3;
    QPushButton* BitBtn1;
    QPushButton* Button3;
    QTimer* Timer1;

    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();
    void Button3Click();
    void Timer1Timer();

    // The error screen created by the show handler when an error file was found.
    QPointer<TForm2> ErrorScreen() const { return errorScreen_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TForm2> errorScreen_;
};

// Lists every entry of any kind matching the pattern, skips names starting with '.', and sorts the
// names ascending without regard to letter case.
std::vector<std::string> SearchFileNames(const std::string& pattern);

} // namespace vadoveru::app
