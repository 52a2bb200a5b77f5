# Makes a SQLite database from SQL text: cmake -DSHELL=... -DSQL=... -DDB=... -P makedb.cmake
file(REMOVE ${DB})
execute_process(COMMAND ${SHELL} -bail ${DB} INPUT_FILE ${SQL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(REMOVE ${DB})
    message(FATAL_ERROR "sqlite3 could not make ${DB} from ${SQL}")
endif()
