#include "app/Application.h"
#include "app/TcpSrvForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    app::configureApplication(application);
    TTcpSrvForm TcpSrvForm;
    TcpSrvForm.show();
    return QApplication::exec();
}
