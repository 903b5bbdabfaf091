-- A session script of the second table: quotes ' and " and a raw-string look-alike )" stay as they are.
create function pg_temp.beta() returns int language sql as $$ select 2 $$;
