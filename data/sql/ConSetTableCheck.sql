-- The back-office tables every export reads that the connected database lacks. Names resolve
-- as the templates' unquoted names do (lower case, along the search path): a table in a schema
-- on the path counts, a table created with a quoted mixed-case name does not.
select n as "Missing"
from (values ('ResMain'), ('ResService'), ('Catalog'), ('ParamPrice'), ('HotelSeason'), ('Market')) as t(n)
where to_regclass(n) is null
