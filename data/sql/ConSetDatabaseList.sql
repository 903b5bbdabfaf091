-- The databases a settings dialog offers: those that accept connections, no templates.
select datname from pg_database where datallowconn and not datistemplate order by datname
