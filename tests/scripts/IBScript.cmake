# Tests of the script executor: the splitter alone, and scripts run on embedded Firebird databases.
vadoveru_test(test_IBScriptParser SOURCES test_IBScriptParser.cpp LIBS vadoveru_ibscript)
vadoveru_test(test_IBScript SOURCES test_IBScript.cpp LIBS vadoveru_ibscript)
# The executor and isql-fb side by side on the scripts of Debian's firebird3.0-examples package.
vadoveru_test(test_IBScriptIsql SOURCES test_IBScriptIsql.cpp LIBS vadoveru_ibscript)
