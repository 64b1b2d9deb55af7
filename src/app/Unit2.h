#pragma once

#include <QLabel>
#include <QPushButton>

#include "components/Label3D.h"
#include "components/NetGradient.h"
#include "platform/Form.h"

namespace vadoveru::app {

// The script error screen: says that a database script failed and names the file it was saved to.
// The caller sets Label1's text, shows it modally and frees it.
class TForm2 : public platform::TForm {
public:
    explicit TForm2(QWidget* owner = nullptr);

    components::TNetGradient* NetGradient1;
    components::TmyLabel3D* myLabel3d1;
    QLabel* Label1;
    QPushButton* Button3;

    void Button3Click();
};

} // namespace vadoveru::app
