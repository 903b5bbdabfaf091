-- session: Common
-- The agency user's login row: the active user of the active agency with its operator office,
-- operator, system parameters and market; one row per IP number of the agency.
select u.Pass as "Pass", u.ExpDate as "ExpDate", a.Code as "Agency", a.Name as "AgencyName",
       o.Market as "Market", u.Code as "Code", u.Name as "UserName",
       coalesce(ip.IpNo, '127.0.0.1') as "IpNo", a.OprOffice as "OprOffice",
       o.Operator as "Operator", a.MainOffice as "MainOffice",
       case when coalesce(a.MainOffice, '') = '' then a.Name
            else (select mo.Name from Agency mo where mo.Code = a.MainOffice
                  order by mo.RecID limit 1) end as "MainOfficeName",
       a.BlackList as "BlackList", ps.CustomRegID as "CustomRegID", ps.Version as "HbVersion",
       a.WorkType as "WorkType", m.Cur as "Cur", ps.WVersion as "WebVersion",
       a.AgreeCheck as "AgreeCheck",
       (select count(*) from AgencyAgree ag
        where ag.Agency = cast(:Agency as varchar) and coalesce(ag.Status, 'N') = 'Y'
          and dbo.DateOnly(pg_temp.HbNow()) between ag.BegDate and ag.EndDate) as "ContractCnt"
from AgencyUser u
join Agency a on a.Code = u.Agency and a.Status = 'Y'
join Office o on o.Code = a.OprOffice
join Operator op on op.Code = o.Operator
join ParamSystem ps on coalesce(ps.Market, '') = ''
join Market m on m.Code = o.Market
left join AgencyIP ip on ip.Agency = a.Code
where u.Status = 'Y' and u.Agency = cast(:Agency as varchar) and u.Code = cast(:Code as varchar)
order by ip.RecID nulls first
